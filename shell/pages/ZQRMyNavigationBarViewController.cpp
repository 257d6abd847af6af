/*
 * Builds a page-owned bar in the constructor, so its title and colours can be set before the view
 * loads. viewDidLoad then puts the bar into the view and gives pages above the root a back button.
 * The scroll handlers recolour the bar from the content offset and share navationBarBankgroudColor
 * as the colour at rest. The right side holds a help button only when the base page has help
 * entries.
 */
#include "shell/pages/ZQRMyNavigationBarViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "ui/categories/UIButtonNew.h"

namespace qf::shell {

uikit::Color ZQRMyNavigationBarViewController::scrollColor(double y) {
  // y is clamped at zero before the division and the result at 1: -10 gives alpha 0, 32 gives 0.5,
  // and 64 or more gives solid blue.
  return uikit::Color::rgb(17, 123, 206, std::min(std::max(y, 0.0) / 64, 1.0));
}

ZQRMyNavigationBarViewController::ZQRMyNavigationBarViewController() { initNavigationBar(); }

uikit::Rect ZQRMyNavigationBarViewController::barFrame() const {
  double height = 64;
  try {
    // stod reads the leading number, so "6.1.3" becomes 6.1 and gives 44 points. Text without a
    // number throws, and the height stays 64.
    if (std::stod(platform::Device::current().systemVersion) < 7) height = 44;
  } catch (...) {
  }
  // Takes the shorter screen side, so the width is the same in portrait and landscape.
  return {0, 0, std::min(uikit::Screen::width(), uikit::Screen::height()), height};
}

void ZQRMyNavigationBarViewController::initNavigationBar() {
  navigationBar = std::make_shared<uikit::NavigationBar>(barFrame());
  navigationBar->backgroundColor = navationBarBankgroudColor;
  navigationBar->barTintColor = uikit::Color::clear();
  // Zero-size images stand in for the bar's default shadow line and background, so that
  // backgroundColor is what shows.
  navigationBar->shadowImage = std::make_shared<uikit::Image>(std::string(), uikit::Size{}, 1.0, std::nullopt);
  navigationBar->setBackgroundImage(std::make_shared<uikit::Image>(std::string(), uikit::Size{}, 1.0, std::nullopt));
  myNavigationItem = std::make_shared<uikit::NavigationItem>("");
  hideNavBar();
}

void ZQRMyNavigationBarViewController::configNavTitle(const std::string& title) {
  // One label is made and reused; later titles only lay it out again.
  if (!titleLabel_) titleLabel_ = makeNavTitleLabel(title);
  myNavigationItem->titleView = titleLabel_;
  placeNavTitle(*titleLabel_, title, navigationBar.get());
}

void ZQRMyNavigationBarViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  view()->addSubview(navigationBar);
  navigationBar->pushItem(myNavigationItem, false);
  auto nav = navigationController();
  if (nav && nav->viewControllers().size() > 1) {
    // The page owns the button, so a strong pointer in its action would form a cycle and keep both
    // alive.
    std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
    leftBtn_ = uikit::newBackArrowNavButton([weak](uikit::Control& sender) {
      if (auto page = weak.lock()) page->navigationBackButtonAction(&sender);
    });
    myNavigationItem->leftBarButtonItems = navigation::leftItemsFor(leftBtn_);
  }
}

void ZQRMyNavigationBarViewController::cheakHelpController() {
  ZQRBaseViewController::cheakHelpController();
  // Read after the base call, which may change the help entries. Without entries no button is
  // added.
  if (helpDicArray()) addHelpAction();
}

void ZQRMyNavigationBarViewController::addHelpAction() {
  if (!rightHelpBtn_) {
    std::weak_ptr<ZQRBaseViewController> weak = sharedBase();
    rightHelpBtn_ = uikit::newHelpButton([weak](uikit::Control& sender) {
      if (auto page = weak.lock()) page->navigationHelpButtonAction(&sender);
    });
    rightHelpBtn_->setImage(uikit::Image::named("q&a"));
  }
  myNavigationItem->rightBarButtonItems = navigation::rightItemsFor(rightHelpBtn_);
}

void ZQRMyNavigationBarViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  // Without a header view to measure, neither the alpha nor the colour follows the scroll.
  if (!judgeTableViewHeardView) return;
  const auto frame = judgeTableViewHeardView->superview() ? judgeTableViewHeardView->superview()->convertRectTo(
                                                                judgeTableViewHeardView->frame(), view().get())
                                                          : judgeTableViewHeardView->frame();
  // The header's frame is first converted to the page's coordinates. A header at y -100 with
  // height 150 ends at 50, below the 64.1 threshold, so the bar is hidden; one ending at 200 shows
  // it.
  navigationBar->alpha = frame.origin.y + frame.height() < kHeaderThreshold ? 0 : 1;
  navationBarBankgroudColorWithOffset(scrollView.contentOffset());
}

void ZQRMyNavigationBarViewController::navationBarBankgroudColorWithOffset(uikit::Point offset) {
  navigationBar->backgroundColor =
      std::fabs(offset.y) < kRestThreshold ? navationBarBankgroudColor : scrollColor(offset.y);
}

void ZQRMyNavigationBarViewController::weathListnavationBarBankGroundColorWithOffset(uikit::Point offset) {
  // Negative offsets, meaning a pull down, take this branch: -30 moves the bar down to y = 30.
  // Scrolling up again restores barFrame.
  if (offset.y < kRestThreshold) {
    navigationBar->setFrame({0, std::fabs(offset.y), uikit::Screen::width(), 64});
    navigationBar->backgroundColor = navationBarBankgroudColor;
  } else {
    navigationBar->setFrame(barFrame());
    navigationBar->backgroundColor = scrollColor(offset.y);
  }
}

void ZQRMyNavigationBarViewController::changeNavationBarBankgroudColor(const uikit::Color& color) {
  // Stored as well as applied, so the scroll handlers return to this colour at rest.
  navationBarBankgroudColor = color;
  navigationBar->backgroundColor = color;
}

void ZQRMyNavigationBarViewController::hideHelpRightBtn(bool hide) {
  // Hiding keeps rightHelpBtn_ for reuse. Showing repeats the help check, so the button returns
  // only if there are entries.
  if (hide)
    myNavigationItem->rightBarButtonItems.clear();
  else
    cheakHelpController();
}

}  // namespace qf::shell
