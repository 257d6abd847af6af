#pragma once

#include "platform/ui/Label.h"

namespace qf::accountkit::ui {

// A label of a kit layout whose text is the key of its translation.
class RQASLocalizableLabel : public uikit::Label {
 public:
  std::string className() const override { return "RQASLocalizableLabel"; }
  // Run once the layout has set the key text; an empty text is left alone.
  void awakeFromNib();
};

}  // namespace qf::accountkit::ui
