#pragma once

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TextField.h"

namespace qf::ui {

// An amount field that offers no edit menu and ignores long presses, so
// that what the app's keypad typed cannot be pasted over or selected.
class ZQRTextFieldForbid : public uikit::TextField {
 public:
  using TextField::TextField;
  std::string className() const override { return "ZQRTextFieldForbid"; }

  bool canPerformAction(const std::string&, const uikit::Responder*) const override { return false; }
  bool gestureRecognizerShouldBegin(uikit::GestureRecognizer& recognizer) override {
    return dynamic_cast<uikit::LongPressGestureRecognizer*>(&recognizer) == nullptr;
  }
};

}  // namespace qf::ui
