/*
 * Keeps an on/off state in a control of fixed size, flipped by a tap or set by code.
 */
#pragma once

#include "platform/ui/Control.h"

namespace qf::uikit {

// A tap flips it and sends ValueChanged; setOn() sends nothing.
class Switch : public Control {
 public:
  // Takes the origin from the frame and ignores its size.
  explicit Switch(Rect frame = {}) : Control({frame.origin, {51, 31}}) {}
  std::string className() const override { return "Switch"; }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false) {
    assertMainThread("Switch::setOn");
    on_ = on;
  }
  std::optional<Color> onTintColor;
  std::optional<Size> intrinsicContentSize() const override { return Size{51, 31}; }
  std::string describeContent() const override {
    return std::string(on_ ? "on" : "off") + (enabled() ? "" : " disabled");
  }

 protected:
  // Flips the state first, so handlers read the new value.
  void tapped() override { on_ = !on_; sendActions(ValueChanged); }

 private:
  bool on_ = false;
};

}  // namespace qf::uikit
