/*
 * Wraps a page in a navigation controller, points the page's back button at back() when the page
 * supports it, and registers the controller with the session gate.
 */
#include "ui/ZQRCustomNav.h"

#include "network/SessionGate.h"
#include "ui/BasePageNavigation.h"

namespace qf::ui {

ZQRCustomNav::ZQRCustomNav(std::shared_ptr<uikit::ViewController> root) : NavigationController(std::move(root)) {}

std::shared_ptr<ZQRCustomNav> ZQRCustomNav::initWithVc(const std::shared_ptr<uikit::ViewController>& vc,
                                                       const std::string& title, BackBlock backBlock) {
  auto nav = std::make_shared<ZQRCustomNav>(vc);
  nav->adoptChildren();
  nav->backBlock = std::move(backBlock);
  if (auto page = std::dynamic_pointer_cast<BasePageNavigation>(vc)) {
    page->configNavTitle(title);
    // Held weakly, so the block given to the page does not keep the controller alive.
    std::weak_ptr<ZQRCustomNav> weak = nav;
    page->configBackButtonWithBlock([weak](uikit::ViewController&) {
      if (auto self = weak.lock()) self->back();
    });
  }
  network::sessionGate().addHashVc(std::static_pointer_cast<uikit::ViewController>(nav));
  return nav;
}

void ZQRCustomNav::back() {
  // Keeps the controller alive while the block runs; the block is copied so that it may reset
  // backBlock.
  auto keep = sharedController();
  if (auto block = backBlock) {
    block(*this);
  } else {
    dismiss(true);
  }
}

}  // namespace qf::ui
