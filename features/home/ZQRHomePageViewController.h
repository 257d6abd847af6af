#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include <memory>

#include "shell/routing/PageInputs.h"

namespace qf::home {

// The Home tab's root page. It keeps what its callers set and sends no request yet; made by name
// through the class registry.
class ZQRHomePageViewController : public shell::ZQRBaseViewController, public shell::ZQRHomePageActions {
 public:
  std::string className() const override { return "ZQRHomePageViewController"; }
  void viewDidLoad() override;
  // Opens the ad through the banner link handler on this tab.
  void showADWebPage(const std::shared_ptr<ZQRBannerItemModel>& ad) override;
  void reloadData() override { ++reloads_; }
  int reloads() const { return reloads_; }

 private:
  int reloads_ = 0;
};

}  // namespace qf::home
