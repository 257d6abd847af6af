/*
 * Declares the gesture settings page, which keeps its rows and switch as members after viewDidLoad
 * creates them.
 */
#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::mine {
class ItemView;
}
namespace qf::uikit {
class Switch;
}

namespace qf::session {

// "手势密码": change the gesture, show or hide its trail.
class ZQRSetGuestureVc : public shell::ZQRMineScrollVc {
 public:
  // Stores the hidden state: true means no trail, the reverse of what trailSwitch shows.
  static constexpr const char* kHidenPathKey = "hidenPath";

  std::string className() const override { return "ZQRSetGuestureVc"; }
  void viewDidLoad() override;
  void changeGesture();
  void trailChanged(bool shown);

  std::shared_ptr<mine::ItemView> changeRow;
  std::shared_ptr<mine::ItemView> trailRow;
  std::shared_ptr<uikit::Switch> trailSwitch;
};

}  // namespace qf::session
