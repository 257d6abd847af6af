#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class NavigationBar;
class NavigationItem;
class ScrollView;
}  // namespace qf::uikit

namespace qf::shell {

// A base page that hides the navigation controller's bar and draws its own,
// clear at rest, filling with blue as the content scrolls up 64 pt. Pages
// forward their scroll view's scrolling to one of the two colour operations.
class ZQRMyNavigationBarViewController : public ZQRBaseViewController {
 public:
  static constexpr double kHeaderThreshold = 64.1;
  static constexpr double kRestThreshold = 0.01;
  static uikit::Color scrollColor(double y);

  ZQRMyNavigationBarViewController();
  std::string className() const override { return "ZQRMyNavigationBarViewController"; }

  void configNavTitle(const std::string& title) override;
  void setTitle(const std::string& title) override { configNavTitle(title); }
  void initNavigationBar();
  void viewDidLoad() override;
  void cheakHelpController() override;
  void addHelpAction();
  void helpBtnclick(uikit::Control* sender) {}
  void scrollViewDidScroll(uikit::ScrollView& scrollView);
  void navationBarBankgroudColorWithOffset(uikit::Point offset);
  // For lists that can be pulled down: the bar follows the pull.
  void weathListnavationBarBankGroundColorWithOffset(uikit::Point offset);
  void changeNavationBarBankgroudColor(const uikit::Color& color);
  void hideHelpRightBtn(bool hide) override;

  std::shared_ptr<uikit::NavigationBar> navigationBar;
  std::shared_ptr<uikit::NavigationItem> myNavigationItem;
  std::shared_ptr<uikit::View> judgeTableViewHeardView;
  uikit::Color navationBarBankgroudColor = uikit::Color::clear();

  const std::shared_ptr<uikit::Label>& ownTitleLabel() const { return titleLabel_; }
  const std::shared_ptr<uikit::Button>& leftBtn() const { return leftBtn_; }
  const std::shared_ptr<uikit::Button>& rightHelpBtn() const { return rightHelpBtn_; }

 private:
  uikit::Rect barFrame() const;
  std::shared_ptr<uikit::Label> titleLabel_;
  std::shared_ptr<uikit::Button> leftBtn_;
  std::shared_ptr<uikit::Button> rightHelpBtn_;
};

}  // namespace qf::shell
