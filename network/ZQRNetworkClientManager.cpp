/*
 * Puts page feedback around the request core: sends go on to ZQRNetworkManager, usually with a
 * completion that updates the screen as well as calling the caller's. The forms taking a presenter
 * call its start hook, send, and let the wrapped completion report the end. The form taking option
 * bits works on views instead, with a loading view, a no-network view or an alert on the window.
 * It holds the page's view weakly, so the page may go away meanwhile. Visual parts come from
 * uiComponents(), and where that is null the step is skipped.
 */
#include "network/ZQRNetworkClientManager.h"

#include "network/Functions.h"
#include "network/ShellHooks.h"
#include "ui/categories/UIViewComment.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "network/UiComponents.h"

namespace qf::network {

namespace {

// Tells the presenter first, then the caller, with the same values.
ZQRCompletion telling(const ZQRNetworkClientManager::Presenter& presenter, ZQRCompletion complete) {
  // The captured shared_ptr keeps the presenter alive as long as this completion exists. Either of
  // the two may be null and is then skipped. The object is moved into the last call because
  // nothing reads it afterwards.
  return [presenter, complete = std::move(complete)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (presenter) presenter->netWorkEndRequestReult(success, object);
    if (complete) complete(success, std::move(object));
  };
}

void alertOnWindow(const std::string& message) {
  auto* components = uiComponents();
  auto window = Functions::appWindow();
  if (components && window) components->showAlertMessage(window, message, nullptr);
}

// Shared by every option-bit request and cleared at each one's start.
bool& finishedFast() {
  static bool flag = false;
  return flag;
}

void updateErrorView(const std::weak_ptr<uikit::View>& weakView, bool success) {
  auto view = weakView.lock();
  if (!view) return;
  if (success)
    ZQRNetworkClientManager::deleNetworkErrorViewFormSupView(view);
  else
    ZQRNetworkClientManager::networkErrorViewSuperView(view, true);
}

}  // namespace

std::shared_ptr<ZQRNetworkTask> ZQRNetworkClientManager::restGetRequestWithUrl(const std::string& url,
                                                                              const nlohmann::json& parameters,
                                                                              const model::ZQRModelClass& modelClass,
                                                                              const Presenter& statePresenter,
                                                                              ZQRCompletion complete,
                                                                              const std::vector<std::string>& secretElements) {
  // Has to come before the send: if the completion ran at once, a start told afterwards would
  // follow its own end.
  if (statePresenter) statePresenter->netWorkStartRequest();
  return ZQRNetworkManager::restGetRequestWithUrl(url, parameters, modelClass,
                                                  telling(statePresenter, std::move(complete)), secretElements);
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkClientManager::postRequestWithUrl(const std::string& url,
                                                                           const nlohmann::json& parameters, bool sign,
                                                                           const model::ZQRModelClass& modelClass,
                                                                           const Presenter& statePresenter,
                                                                           ZQRCompletion complete) {
  if (statePresenter) statePresenter->netWorkStartRequest();
  return ZQRNetworkManager::postRequestWithUrl(url, parameters, sign, modelClass,
                                               telling(statePresenter, std::move(complete)));
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkClientManager::getRequestWithUrl(const std::string& url,
                                                                          const nlohmann::json& parameters,
                                                                          bool /*sign*/,
                                                                          const model::ZQRModelClass& modelClass,
                                                                          const Presenter& statePresenter,
                                                                          ZQRCompletion complete) {
  if (statePresenter) statePresenter->netWorkStartRequest();
  return ZQRNetworkManager::getRequestWithUrl(url, parameters, true, modelClass,
                                              telling(statePresenter, std::move(complete)));
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkClientManager::restGetRequestWithUrl(
    const std::string& url, const nlohmann::json& parameters, const model::ZQRModelClass& modelClass, uint64_t showNetwork,
    const std::shared_ptr<uikit::View>& cureeView, ZQRCompletion complete) {
  // Checked before the option bits, so the alert appears with kSilent too. The completion runs
  // before this method returns, so a caller must not count on having a task by then.
  if (!platform::Reachability::shared().isReachable()) {
    alertOnWindow("无网络连接");
    if (complete) complete(false, nullptr);
    return nullptr;
  }
  std::weak_ptr<uikit::View> weakView = cureeView;

  // The bits are tested in the order 1, 2, 4, so 6 acts as 2 and kSilent has no effect beside
  // either of the others. 3 gives both the delayed loading view and the error view, and 9 puts the
  // loading view over the window.
  if (showNetwork & kShowLoading) {
    finishedFast() = false;
    auto& loop = platform::RunLoop::main();
    const double start = loop.now();
    // The wait of 0.1 spares quick replies a flash of the loading view. For a single request, a
    // reply at 0.06 sets the flag and this timer returns early; a reply at 0.4 finds the view put
    // up at 0.1 and asks for its removal.
    loop.postAfter(0.1, [showNetwork, weakView] {
      if (finishedFast()) return;
      auto* components = uiComponents();
      if (!components) return;
      // Resolved when the timer fires, not when the request starts: a view destroyed by then locks
      // to null and nothing is shown.
      auto target = (showNetwork & kLoadingOverWindow) ? std::shared_ptr<uikit::View>(Functions::appWindow())
                                                       : weakView.lock();
      if (target) components->sharedLoadingView().showLoadingViewForSuperView(target, uikit::EdgeInsets{});
    });
    return ZQRNetworkManager::restGetRequestWithUrl(
        url, parameters, modelClass,
        [showNetwork, weakView, start, complete = std::move(complete)](bool success,
                                                                       std::shared_ptr<model::ZQRNetworkModel> object) {
          // The caller hears first in this branch, whereas the branch for kShowErrorView without
          // loading updates the error view before calling it.
          if (complete) complete(success, object);
          if (showNetwork & kShowErrorView) updateErrorView(weakView, success);
          if (platform::RunLoop::main().now() - start < 0.1) finishedFast() = true;
          if (auto* components = uiComponents()) components->sharedLoadingView().dissSharViewDelay(0.25);
        });
  }
  if (showNetwork & kShowErrorView) {
    return ZQRNetworkManager::restGetRequestWithUrl(
        url, parameters, modelClass,
        [weakView, complete = std::move(complete)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
          updateErrorView(weakView, success);
          if (complete) complete(success, std::move(object));
        });
  }
  if (showNetwork & kSilent) return ZQRNetworkManager::restGetRequestWithUrl(url, parameters, modelClass, complete);
  // Reached with 0, and also with 8 alone, since 8 matters just beside kShowLoading.
  return ZQRNetworkManager::restGetRequestWithUrl(
      url, parameters, modelClass,
      [complete = std::move(complete)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        if (!success) alertOnWindow("您的网络状态不给力");
        if (complete) complete(success, std::move(object));
      });
}

std::shared_ptr<DefaultViewing> ZQRNetworkClientManager::networkErrorViewSuperView(
    const std::shared_ptr<uikit::View>& view, bool noNetwork) {
  if (!view) return nullptr;
  // Clears an earlier error view, so repeated failures do not stack them. It is gone even when no
  // new one can be built and null is returned.
  deleNetworkErrorViewFormSupView(view);
  auto* components = uiComponents();
  if (!components) return nullptr;
  auto errorView = components->makeDefaultView(uikit::Rect{0, 0, uikit::Screen::width(), uikit::Screen::height()});
  if (!errorView) return nullptr;
  errorView->tag = kErrorViewTag;
  // The error view becomes a child of this view, so a strong capture would close a cycle from view
  // to error view to block and back.
  std::weak_ptr<uikit::View> weakView = view;
  errorView->backBlock([weakView] {
    if (auto v = weakView.lock()) performRetry(nearsetViewController(v), v);
  });
  errorView->setIsNetWotk(noNetwork);
  view->addSubview(errorView);
  view->bringSubviewToFront(errorView);
  return errorView;
}

void ZQRNetworkClientManager::deleNetworkErrorViewFormSupView(const std::shared_ptr<uikit::View>& view) {
  if (!view) return;
  // Iterates over a copy of the list, because removeFromSuperview changes the view's children
  // during the loop. Deeper descendants are not searched.
  auto subviews = view->subviews();
  for (const auto& subview : subviews)
    if (subview->tag == kErrorViewTag) subview->removeFromSuperview();
}

std::shared_ptr<uikit::Window> ZQRNetworkClientManager::getWindow() { return Functions::appWindow(); }

}  // namespace qf::network
