#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::mine {
class ItemView;
}
namespace qf::ui {
class ZQRPlRefreshNormalHeader;
}

namespace qf::session {

class SafeHead;

// "账户安全": the user's header and five rows (bound phone, account set-up,
// gesture password, gesture switch, change trade password); the rows follow
// every user-info load.
class ZQRSafeVC : public shell::ZQRMineScrollVc {
 public:
  enum Row { kPhone = 1, kSetUp = 2, kGesture = 3, kGestureSwitch = 4, kChangePassword = 5 };

  std::string className() const override { return "ZQRSafeVC"; }

  void viewDidLoad() override;
  void userReload(const std::shared_ptr<ZQRUserInfoModel>& model) override;
  void reloadShows();
  void itemClick(int64_t tag);
  void backAction();
  std::shared_ptr<mine::ItemView> item(int64_t tag) const;

  std::shared_ptr<SafeHead> top;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> refreshHeader;

 private:
  std::shared_ptr<ZQRSafeVC> self() { return std::static_pointer_cast<ZQRSafeVC>(sharedController()); }
};

}  // namespace qf::session
