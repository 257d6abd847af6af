/*
 * Turns a request into a kit web screen shown from the caller's page, and registers that ability
 * with the service.
 */
#include "accountkit/ui/web/RQASKitWebScreenPresenter.h"

#include "accountkit/ui/web/RQASWebViewController.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/NavigationController.h"

namespace qf::accountkit::ui {

void RQASKitWebScreenPresenter::openWebScreen(const platform::HttpRequest& request,
                                              std::shared_ptr<RQASWebViewDelegate> delegate, void* viewController) {
  // The pointer must have been made from a uikit::ViewController*; the cast cannot check this.
  auto* page = static_cast<uikit::ViewController*>(viewController);
  if (!page) return;
  // The screen keeps only a weak reference to the delegate, so its owner must hold it while the
  // page is open.
  auto screen = RQASWebViewController::initWithRequest(request, delegate);
  if (!screen) return;
  if (auto nav = page->navigationController()) {
    nav->push(screen, true);
    return;
  }
  auto nav = std::make_shared<uikit::NavigationController>(screen);
  nav->adoptChildren();
  page->present(nav, true);
}

void RQASKitWebScreenPresenter::installServicePresenters() {
  RQASToastView::installAsServicePresenter();
  RQASWebScreen::installPresenter(std::make_shared<RQASKitWebScreenPresenter>());
}

}  // namespace qf::accountkit::ui
