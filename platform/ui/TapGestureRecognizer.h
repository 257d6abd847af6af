#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace qf::uikit {

// Recognised when a touch ends within 10 points of where it began.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired = 1;
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;
};

}  // namespace qf::uikit
