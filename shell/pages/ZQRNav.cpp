/*
 * Styles the navigation bar once in the constructor, then leaves its visibility to a separate
 * follower object set as delegate. Before a page shows, the follower asks navHiden for that page's
 * wish and applies it. Create instances through initWithRootViewController, which also sets the
 * state for the root.
 */
#include "shell/pages/ZQRNav.h"

#include "platform/ui/Color.h"
#include "network/Functions.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "shell/pages/UIViewControllerZQRParam.h"

namespace qf::shell {

// Shows or hides the bar for each page as it comes on top.
class ZQRNav::BarFollower : public uikit::NavigationController::Delegate {
 public:
  void willShow(uikit::NavigationController& nav, uikit::ViewController& page, bool animated) override {
    bool hidden = navHiden(page);
    // Changes the bar only when its state differs, so moving between two pages alike starts no bar
    // animation.
    if (hidden != nav.isNavigationBarHidden()) nav.setNavigationBarHidden(hidden, animated);
  }
};

ZQRNav::ZQRNav(std::shared_ptr<uikit::ViewController> root)
    : NavigationController(std::move(root)), follower_(std::make_shared<BarFollower>()) {
  navigationBar()->barTintColor = uikit::Color::rgb(17, 123, 206);
  // The same solid blue on every bar, whatever the global tint.
  navigationBar()->setBackgroundImage(
      network::Functions::imageWithColor(uikit::Color::rgb(17, 123, 206), {uikit::Screen::width(), 64}));
  navigationBar()->shadowImage = std::make_shared<uikit::Image>("", uikit::Size{}, 1, std::nullopt);
  navigationBar()->setTranslucent(false);
  setDelegate(follower_);
}

std::shared_ptr<ZQRNav> ZQRNav::initWithRootViewController(const std::shared_ptr<uikit::ViewController>& root) {
  auto nav = std::make_shared<ZQRNav>(root);
  nav->adoptChildren();
  // Applied directly and without animation, so the bar is right from the start; a null root leaves
  // it unchanged.
  if (root) nav->setNavigationBarHidden(navHiden(*root), false);
  return nav;
}

}  // namespace qf::shell
