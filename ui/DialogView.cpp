/*
 * Shows a toast on a host view and runs a callback when it has faded out. A request works out its
 * offset at once, then posts the rest to the main run loop, where it fills the shared callback
 * slot and loads and places the toast. Toasts share one delegate, which reads the slot at
 * fade-out, so what runs is the latest request's callback.
 */
#include "ui/DialogView.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/TCShortAlertView.h"
#include "ui/categories/UIViewComment.h"

namespace qf::ui {
namespace {

std::function<void()>& pendingCallback() {
  static std::function<void()> callback;
  return callback;
}

// Stands for the host views: a faded-out toast runs the slot's callback.
struct HostDelegate : TCShortAlertViewDelegate {
  void didRemoveShortAlertView(TCShortAlertView&) override {
    // Runs a copy, so the function stays alive if the slot is replaced while it runs. The slot
    // itself keeps its callback until the next request.
    if (auto callback = pendingCallback()) callback();
  }
};

std::shared_ptr<HostDelegate> hostDelegate() {
  static auto delegate = std::make_shared<HostDelegate>();
  return delegate;
}

float offsetFor(const std::shared_ptr<uikit::View>& view) {
  // 0 means no shift: a window or a null host leaves the toast where its layout puts it.
  if (!view || std::dynamic_pointer_cast<uikit::Window>(view)) return 0;
  auto page = uikit::nearsetViewController(view);
  auto nav = page ? page->navigationController() : nullptr;
  // Only a visible translucent bar gives 0; a hidden or opaque bar, or no navigation controller,
  // gives -128.
  if (nav && !nav->isNavigationBarHidden() && nav->navigationBar()->isTranslucent()) return 0;
  return DialogView::kOpaqueBarOffset;
}

}  // namespace

void DialogView::showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                                  std::function<void()> callback) {
  showAlertMessage(view, message, offsetFor(view), std::move(callback));
}

void DialogView::showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                                  float originY, std::function<void()> callback) {
  // Held weakly, so a waiting toast does not keep its host alive.
  std::weak_ptr<uikit::View> weak = view;
  platform::RunLoop::main().post([weak, message, originY, callback = std::move(callback)]() mutable {
    // The slot is replaced before the host is checked, so a request whose host has gone still
    // displaces the earlier callback.
    pendingCallback() = std::move(callback);
    auto host = weak.lock();
    if (!host) return;
    TCShortAlertView::registerLayout();
    auto toast = std::dynamic_pointer_cast<TCShortAlertView>(
        uikit::LayoutResources::load(TCShortAlertView::kLayoutName, host).last());
    if (!toast) return;
    toast->setDelegate(hostDelegate());
    toast->setMessage(message);
    toast->setFrame(uikit::Screen::bounds());
    if (originY != 0) toast->setOriginY(originY);
    host->addSubview(toast);
    host->bringSubviewToFront(toast);
  });
}

bool DialogView::hasPendingCallback() { return static_cast<bool>(pendingCallback()); }

}  // namespace qf::ui
