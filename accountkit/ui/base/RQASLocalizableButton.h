#pragma once

#include "platform/ui/Button.h"

namespace qf::accountkit::ui {

// A button of a kit layout whose titles (normal, selected, highlighted,
// disabled) are keys of their translations.
class RQASLocalizableButton : public uikit::Button {
 public:
  std::string className() const override { return "RQASLocalizableButton"; }
  void awakeFromNib();
};

}  // namespace qf::accountkit::ui
