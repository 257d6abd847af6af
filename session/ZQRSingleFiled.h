#pragma once

#include <functional>

#include "platform/ui/TextField.h"

namespace qf::session {

// The bordered one-line field the SMS boxes use for the code.
class ZQRSingleFiled : public uikit::TextField {
 public:
  static std::shared_ptr<ZQRSingleFiled> initWithFrame(uikit::Rect frame);
  using uikit::TextField::TextField;
  std::string className() const override { return "ZQRSingleFiled"; }

  // Told after every typed change whether the field holds any text.
  std::function<void(bool)> txtOk;
};

}  // namespace qf::session
