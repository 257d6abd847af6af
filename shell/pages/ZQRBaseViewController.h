#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/ShellHooks.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"
#include "shell/pages/HelpInfoStore.h"
#include "shell/pages/UIViewControllerNavigation.h"
#include "ui/BasePageNavigation.h"

namespace qf::uikit {
class Button;
class Control;
class Label;
}  // namespace qf::uikit
namespace qf::ui {
class ZQRDefaultView;
}

namespace qf::shell {

// The page every screen of the app builds on: the grey background, the white
// title, back, cancel and close buttons, bar buttons, the help button with
// its popup, the empty-state view, an exposure each time it comes on screen
// and the retry hook. Once its view has loaded it is private: the access gate
// asks for the gesture again when it shows after a long absence.
class ZQRBaseViewController : public uikit::ViewController,
                              public network::ZQRPageParam,
                              public network::ZQRNetWorkRetry,
                              public ui::BasePageNavigation,
                              public ZQRNavigationActions {
 public:
  using PageBlock = std::function<void(uikit::ViewController& page)>;

  ZQRBaseViewController();
  ~ZQRBaseViewController() override;
  std::string className() const override { return "ZQRBaseViewController"; }

  // --- flags
  bool privateMark() const { return privateMark_; }
  void setPrivateMark(bool mark) { privateMark_ = mark; }
  bool navHiden() const override { return navHiden_; }
  void setNavHiden(bool hidden) { navHiden_ = hidden; }
  bool statusLight() const { return statusLight_; }
  void setStatusLight(bool light) { statusLight_ = light; }
  // The page shows no navigation bar and wants the light status bar; the
  // app's navigation controller applies both when the page shows.
  void hideNavBar();
  // Hides or shows the navigation controller's bar at once, animated.
  void hideNavAction(bool hidden);

  // --- life cycle
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // No left items, no system back button, no swipe-back.
  void hideBackBtn();
  // The exposure under the page's widget name (its class name unless set).
  void reportExposeEvent();

  // --- title and bar buttons
  void setTitle(const std::string& title) override { configNavTitle(title); }
  void configNavTitle(const std::string& title) override;
  static std::shared_ptr<uikit::Label> makeNavTitleLabel(const std::string& title);
  const std::shared_ptr<uikit::Label>& titleLabel() const { return titleLabel_; }
  void configBackButton();
  void configBackButtonWithBlock(PageBlock block) override;
  void cancelBtnWithBlock(PageBlock block);
  void showCancel(bool shown);
  void cancel();
  // For pages without a bar: a close button and a blue title on the page's view.
  void configCloseBtnAndTitle(const std::string& title);
  void closeClick();
  void popToVcOfClassName(const std::string& className, bool animated);
  void popToVcOfClassName(const std::string& className) { popToVcOfClassName(className, false); }
  void hidesTabPushVc(const std::shared_ptr<uikit::ViewController>& page);
  std::shared_ptr<uikit::Button> configLeftBarButtonWithIcon(const std::string& iconName);
  std::shared_ptr<uikit::Button> configRightBarButtonWithIcon(const std::string& iconName);
  std::shared_ptr<uikit::Button> configRightBarButtonWithTitle(const std::string& title, double fontSize,
                                                               const uikit::Color& titleColor,
                                                               std::function<void(int64_t tag)> block);
  void didClickRightBarButton(uikit::Button& button);
  void navigationBackButtonAction(uikit::Control* sender) override;

  // --- empty state
  // Made once with the frame; each call sets its look and its tap.
  void addNoRecordOrNetWorkView(const uikit::Rect& frame, bool isNetwork, std::function<void()> block);
  void removeRecordOrNetWorkView();
  const std::shared_ptr<ui::ZQRDefaultView>& defaultView() const { return defaultView_; }

  // --- help
  // Index 0, then the help button when the help file lists this class.
  virtual void cheakHelpController();
  void navigationHelpButtonAction(uikit::Control* sender) override;
  // YES removes the right items; NO checks the help again.
  virtual void hideHelpRightBtn(bool hide);
  const std::optional<std::vector<HelpItem>>& helpDicArray() const { return helpDicArray_; }

  // The retry hook of the network presenters; pages that reload override it.
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override {}

  PageBlock backBlock;
  long long helpContentType = 0;
  bool viewHelp = false;
  std::function<void(bool shown)> helpShowBlock;
  bool hidLeftBarButtonItem = false;
  // The container of a page embedded as a child (kept weakly: the container
  // owns the child).
  std::weak_ptr<ZQRBaseViewController> fatherViewController;

 protected:
  std::shared_ptr<ZQRBaseViewController> sharedBase() {
    return std::static_pointer_cast<ZQRBaseViewController>(shared_from_this());
  }
  // The help entry of this page's class, when the help file has one.
  std::optional<std::vector<HelpItem>> helpEntry() const;
  // Shows `title` in a title label sized to it. A bar places a title view
  // only when what it shows changes, so a label `bar` already holds keeps its
  // centre there as its width follows the new text; the bar is then marked
  // for layout, for a title view it does not hold yet.
  static void placeNavTitle(uikit::Label& label, const std::string& title, uikit::View* bar);

 private:
  bool privateMark_ = false;
  bool navHiden_ = false;
  bool statusLight_ = false;
  std::optional<std::vector<HelpItem>> helpDicArray_;
  std::shared_ptr<uikit::Label> titleLabel_;
  std::shared_ptr<ui::ZQRDefaultView> defaultView_;
  PageBlock cancelBlock_;
  std::function<void(int64_t)> rightBtnBackBlock_;
  std::weak_ptr<uikit::Button> cancelBtn_;
};

}  // namespace qf::shell
