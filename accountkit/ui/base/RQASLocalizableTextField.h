#pragma once

#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// A text field of a kit layout whose placeholder is the key of its
// translation.
class RQASLocalizableTextField : public uikit::TextField {
 public:
  std::string className() const override { return "RQASLocalizableTextField"; }
  void awakeFromNib();
};

}  // namespace qf::accountkit::ui
