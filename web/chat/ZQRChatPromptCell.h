#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::web::chat {

// A line of the service's prompts in the chat, in a rounded label.
class ZQRChatPromptCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRChatPromptCell";
  static constexpr double kRowHeight = 60;

  // A cell from the package's layout of the same name.
  static std::shared_ptr<ZQRChatPromptCell> load();
  static void registerLayout();

  ZQRChatPromptCell();
  std::string className() const override { return "ZQRChatPromptCell"; }

  void awakeFromNib();
  const std::string& labelPromptInfor() const { return labelPromptInfor_; }
  void setLabelPromptInfor(std::string text);

  std::shared_ptr<uikit::Label> promtLabel;

 private:
  std::string labelPromptInfor_;
};

}  // namespace qf::web::chat
