#pragma once

#include <memory>
#include <string>

#include "network/ShellHooks.h"
#include "platform/ui/ViewController.h"

namespace qf::shell {

// The page every screen of the app builds on. Once its view has loaded it is
// private: the access gate asks for the gesture again when it shows after a
// long absence.
class ZQRBaseViewController : public uikit::ViewController,
                              public network::ZQRPageParam,
                              public network::ZQRNetWorkRetry {
 public:
  std::string className() const override { return "ZQRBaseViewController"; }
  void viewDidLoad() override;

  bool privateMark() const { return privateMark_; }
  void setPrivateMark(bool mark) { privateMark_ = mark; }
  bool navHiden() const override { return navHiden_; }
  void setNavHiden(bool hidden) { navHiden_ = hidden; }
  bool statusLight() const { return statusLight_; }
  void setStatusLight(bool light) { statusLight_ = light; }
  // The page shows no navigation bar and wants the light status bar; the
  // app's navigation controller applies both when the page shows.
  void hideNavBar();

  // The base page sends no request, so it has nothing to retry.
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override {}

 private:
  bool privateMark_ = false;
  bool navHiden_ = false;
  bool statusLight_ = false;
};

}  // namespace qf::shell
