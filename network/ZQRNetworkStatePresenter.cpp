/*
 * Shows a request's progress over a page by switching two overlays, a loading view and an error
 * view, that sit in the page's container. Both are added once, fully transparent, and from then on
 * only their alpha changes: a start shows loading, a failure shows the error view, and a success
 * or a cancellation just fades loading out. The presenter holds the container and both views
 * weakly, so each operation first checks that they still exist and otherwise does nothing. A tap
 * on the error view can retry and then clear the presenter, after which it stays inert.
 */
#include "network/ZQRNetworkStatePresenter.h"

#include "network/ShellHooks.h"
#include "ui/categories/UIViewComment.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "network/UiComponents.h"

namespace qf::network {

namespace {

// A failure that carries no object, or an object of another type, does not count as cancelled, so
// it still brings up the error view.
bool isCancelled(const std::shared_ptr<model::ZQRNetworkModel>& object) {
  auto error = std::dynamic_pointer_cast<ZQRNetworkErrorModel>(object);
  return error && error->isCancelled();
}

}  // namespace

std::shared_ptr<ZQRNetworkStatePresenter> ZQRNetworkStatePresenter::presenterWithDefaultViews(
    const std::shared_ptr<uikit::View>& container) {
  return initWithDefaultViews(container);
}

std::shared_ptr<ZQRNetworkStatePresenter> ZQRNetworkStatePresenter::initWithDefaultViews(
    const std::shared_ptr<uikit::View>& container) {
  auto presenter = std::shared_ptr<ZQRNetworkStatePresenter>(new ZQRNetworkStatePresenter());
  auto* components = uiComponents();
  // Without components or either view the caller still gets a presenter, never null; nothing is
  // attached, so live() stays false and its show and hide calls have no effect.
  if (!components) return presenter;
  auto loading = components->makeNetWorkLoadingView();
  auto error = components->makeDefaultView(uikit::Screen::bounds());
  if (!loading || !error) return presenter;
  error->setIsNetWotk(true);
  // The error view keeps this block, so a strong reference here would let the view prolong the
  // presenter's life.
  std::weak_ptr<ZQRNetworkStatePresenter> weak = presenter;
  error->backBlock([weak] {
    auto self = weak.lock();
    if (self && self->errorTapHandler_) self->errorTapHandler_();
  });
  presenter->attach(loading, error, container);
  return presenter;
}

std::shared_ptr<ZQRNetworkStatePresenter> ZQRNetworkStatePresenter::initWithLoadingView(
    const std::shared_ptr<uikit::View>& loadingView, const std::shared_ptr<DefaultViewing>& errorView,
    const std::shared_ptr<uikit::View>& container) {
  auto presenter = std::shared_ptr<ZQRNetworkStatePresenter>(new ZQRNetworkStatePresenter());
  presenter->attach(loadingView, errorView, container);
  return presenter;
}

// Stores the three references, clears leftovers from the container and adds the new views
// invisible. With any of the three missing it stops before touching the container, and live() then
// reports false.
void ZQRNetworkStatePresenter::attach(const std::shared_ptr<uikit::View>& loadingView,
                                      const std::shared_ptr<DefaultViewing>& errorView,
                                      const std::shared_ptr<uikit::View>& container) {
  container_ = container;
  loading_ = loadingView;
  error_ = errorView;
  if (!container || !loadingView || !errorView) return;

  // The views of an earlier presenter on the same container go.
  auto subviews = container->subviews();
  // The sweep has to run before the new views are added, since they carry the same tags and would
  // be removed with the old ones.
  for (const auto& subview : subviews)
    if (subview->tag == kLoadingViewTag || subview->tag == kErrorViewTag) subview->removeFromSuperview();

  loadingView->tag = kLoadingViewTag;
  errorView->tag = kErrorViewTag;
  const double top = navHiden(nearsetViewController(container).get()) ? 64 : 0;
  for (const std::shared_ptr<uikit::View>& view : {loadingView, std::static_pointer_cast<uikit::View>(errorView)}) {
    container->addSubview(view);
    view->translatesAutoresizingMaskIntoConstraints = false;
    view->pinEdges(container, uikit::EdgeInsets{top, 0, 0, 0});
    view->alpha = 0;
  }
}

// Fills the caller's pointers with strong references, so the views cannot vanish while the caller
// works on them. The pointers are only to be used when this returns true.
bool ZQRNetworkStatePresenter::live(std::shared_ptr<uikit::View>& container, std::shared_ptr<uikit::View>& loading,
                                    std::shared_ptr<DefaultViewing>& error) const {
  if (cleared_) return false;
  container = container_.lock();
  loading = loading_.lock();
  error = error_.lock();
  return container && loading && error;
}

// A negative alpha leaves that view as it is: (0.25, 0, -1) fades loading out and does not touch
// the error view. Durations up to 0.001 apply at once, without an animation.
void ZQRNetworkStatePresenter::setAlphas(double duration, double loadingAlpha, double errorAlpha) {
  std::shared_ptr<uikit::View> container, loading;
  std::shared_ptr<DefaultViewing> error;
  if (!live(container, loading, error)) return;
  // The closure holds both views strongly, so they outlive an animation that is still pending.
  auto apply = [loading, error, loadingAlpha, errorAlpha] {
    if (loadingAlpha >= 0) loading->alpha = loadingAlpha;
    if (errorAlpha >= 0) error->alpha = errorAlpha;
  };
  if (duration > 0.001)
    uikit::ViewAnimation::animate(duration, apply);
  else
    apply();
}

void ZQRNetworkStatePresenter::bringFrontViewForward() {
  auto container = container_.lock();
  auto front = front_.lock();
  // The front view is raised only while it is a direct child of the container, which keeps it
  // above both overlays.
  if (container && front && front->superview() == container) container->bringSubviewToFront(front);
}

void ZQRNetworkStatePresenter::netWorkStartRequest() {
  std::shared_ptr<uikit::View> container, loading;
  std::shared_ptr<DefaultViewing> error;
  if (!live(container, loading, error)) return;
  showLoadingWithAnimation(0);
}

void ZQRNetworkStatePresenter::showLoadingWithAnimation(double duration) {
  std::shared_ptr<uikit::View> container, loading;
  std::shared_ptr<DefaultViewing> error;
  if (!live(container, loading, error)) return;
  if (!errorTapHandler_) {
    // Holding the presenter here keeps it until the user retries; the error
    // view lives in the page's container, so the page still owns the cycle's end.
    auto self = std::static_pointer_cast<ZQRNetworkStatePresenter>(shared_from_this());
    std::weak_ptr<uikit::View> weakContainer = container;
    // The tap must come before the clearing, which drops the views and the handler. The container
    // is captured weakly because this block is kept by a view inside it; if it is gone, the retry
    // is skipped and only the clearing runs.
    error->backBlock([self, weakContainer] {
      if (auto c = weakContainer.lock()) self->errorTap(c);
      self->clearResources();
    });
  }
  setAlphas(duration, 1, 0);
  bringFrontViewForward();
}

void ZQRNetworkStatePresenter::showErrorWithAnimation(double duration) {
  setAlphas(duration, 0, 1);
  bringFrontViewForward();
}

void ZQRNetworkStatePresenter::hideLoadingWithAnimation(double duration) { setAlphas(duration, 0, -1); }

void ZQRNetworkStatePresenter::hideErrorWithAnimation(double duration) { setAlphas(duration, -1, 0); }

void ZQRNetworkStatePresenter::netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>& modle) {
  std::shared_ptr<uikit::View> container, loading;
  std::shared_ptr<DefaultViewing> error;
  if (!live(container, loading, error)) return;
  // On failure the error view appears at once and loading drops to 0 in the same step, so the fade
  // below changes nothing visible. On success or cancellation that fade is the only change.
  if (!success && !isCancelled(modle)) showErrorWithAnimation(0);
  hideLoadingWithAnimation(0.25);
}

void ZQRNetworkStatePresenter::errorTap(const std::shared_ptr<uikit::View>& view) {
  if (!view) return;
  // The retry is given the view controller nearest to the container along with the container
  // itself.
  performRetry(nearsetViewController(view), view);
}

void ZQRNetworkStatePresenter::clearResources() {
  // The error view's tap closure may hold the last reference to this presenter.
  auto keepAlive = shared_from_this();
  // Each view is checked separately, so clearing works when one is already gone, and a second call
  // finds nothing to remove.
  if (auto loading = loading_.lock()) loading->removeFromSuperview();
  if (auto error = error_.lock()) error->removeFromSuperview();
  container_.reset();
  loading_.reset();
  error_.reset();
  errorTapHandler_ = nullptr;
  message_.clear();
  // live() tests this flag first, and nothing here sets it back, so a new round of requests needs
  // a new presenter.
  cleared_ = true;
}

void ZQRNetworkStatePresenter::layoutSubviews() {
  std::shared_ptr<uikit::View> container, loading;
  std::shared_ptr<DefaultViewing> error;
  if (!live(container, loading, error)) return;
  for (const std::shared_ptr<uikit::View>& view : {loading, std::static_pointer_cast<uikit::View>(error)}) {
    view->setFrame(container->bounds());
    // Marking the view first makes layoutIfNeeded lay out its content right away, even if the
    // frame did not change.
    view->setNeedsLayout();
    view->layoutIfNeeded();
  }
}

}  // namespace qf::network
