#pragma once

#include "platform/ui/ViewController.h"

namespace qf::ui {

// The root of the alert window: a clear page that never turns.
class MCAlertContainerViewController : public uikit::ViewController {
 public:
  std::string className() const override { return "MCAlertContainerViewController"; }
  bool shouldAutorotate() const { return false; }
  bool shouldAutorotateToInterfaceOrientation(int) const { return false; }
  void loadView() override;
};

}  // namespace qf::ui
