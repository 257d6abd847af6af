#pragma once

#include <string>

#include "platform/ui/Button.h"

namespace qf::web::chat {

// One key of the emoji keyboard: the code its tap reports.
class ZQREmojiBtn : public uikit::Button {
 public:
  using uikit::Button::Button;
  std::string className() const override { return "ZQREmojiBtn"; }

  const std::string& emojiCode() const { return emojiCode_; }
  void setEmojiCode(std::string code) { emojiCode_ = std::move(code); }

 private:
  std::string emojiCode_;
};

}  // namespace qf::web::chat
