#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASToastView.h"
#include "accountkit/ui/base/RQASBaseNavigationController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/ViewController.h"

namespace qf::accountkit::ui {

// Posted after every layout pass of a kit screen's view; object: the screen
// (as std::shared_ptr<uikit::ViewController>), sender: the screen.
inline constexpr const char* kRQASViewDidLayoutSubviewsNotification =
    "com.quor.loginSDK.ViewDidLayoutSubviewsNotification";

// Base of every kit screen: built from the kit layout named after its class
// (or plain when there is none), shown in a kit navigation with a close
// button at the root and a back button when pushed, portrait only.
class RQASBaseViewController : public uikit::ViewController, public uikit::GestureRecognizer::Delegate {
 public:
  std::string className() const override { return "RQASBaseViewController"; }

  // Runs when this screen's dismissSelf has finished its animation; nil
  // unless someone sets it.
  std::function<void()> completion;

  // Builds a screen of class T (made with make_shared, then initWithNib),
  // wraps it in a new kit navigation, presents that from `from` and returns
  // the screen. A screen that cannot be built gives the error toast
  // "<class> 构造失败" and nil.
  template <class T>
  static std::shared_ptr<T> presentViewControllerFrom(uikit::ViewController* from) {
    auto screen = std::make_shared<T>();
    if (!screen->initWithNib()) {
      failedToBuild(screen->className());
      return nullptr;
    }
    presentInNewNavigation(screen, from);
    return screen;
  }

  // A screen of class T from its layout (registered by T::registerLayout on
  // first use); the "<class> 构造失败" error toast and nil when it yields none.
  template <class T>
  static std::shared_ptr<T> buildFromNib() {
    if (!uikit::LayoutResources::hasLayout(T::kLayoutName)) T::registerLayout();
    auto screen = std::make_shared<T>();
    if (!screen->initWithNib()) {
      failedToBuild(screen->className());
      return nullptr;
    }
    return screen;
  }

  // Runs the layout builder named nibName() when one is registered (false
  // when it yields nothing); a screen without a layout is built plain.
  bool initWithNib();
  // The layout this class is built from; by default its class name.
  virtual std::string nibName() const { return className(); }
  // What the layout connected (empty for a plain screen).
  const uikit::LayoutLoad& layoutLoad() const { return layout_; }

  virtual void dismissSelf();
  virtual void popSelf();
  // Every text field and text view below the view gives up the keyboard.
  static void resignAllTextResponder(const uikit::View& view);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  bool shouldAutorotate() const override { return false; }
  unsigned supportedInterfaceOrientations() const override { return uikit::InterfaceOrientationMaskPortrait; }
  uikit::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
    return uikit::InterfaceOrientation::Portrait;
  }

  // A 1 x 1 clear background (and, when asked, shadow) for the bar of this
  // screen's navigation, so the bar shows the screen through it.
  void makeNavigationBarTransparent(bool withShadow = false);

  // Objects of the layout kept alive as long as this screen.
  void associate(std::shared_ptr<void> object);
  void dissociate(const void* object);

  // The "<class> 构造失败" error toast.
  static void failedToBuild(const std::string& className);
  // Wraps the screen in a new kit navigation presented, animated, from `from`.
  static void presentInNewNavigation(const std::shared_ptr<uikit::ViewController>& screen, uikit::ViewController* from);

 private:
  uikit::LayoutLoad layout_;
  std::vector<std::shared_ptr<void>> associated_;
};

}  // namespace qf::accountkit::ui
