/*
 * Gives visual feedback for a request through a pair of hooks: the start hook can dim the window,
 * with or without a loading gif, and the end hook lifts the dimming and alerts on failure. Style
 * bits fixed at creation choose the dimming. The mask is built on first use and reused by later
 * requests, so its children are cleared before each showing.
 */
#include "network/ZQRNetworkErrorMessagePresenter.h"

#include "network/Functions.h"
#include "network/ShellHooks.h"
#include "ui/categories/UIViewComment.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "network/UiComponents.h"

namespace qf::network {

// A weak pointer that locks to null cannot tell a container that was never given from one that has
// been destroyed, so hasContainer_ records which it was. The end hook needs the difference.
ZQRNetworkErrorMessagePresenter::ZQRNetworkErrorMessagePresenter(int64_t style,
                                                                 const std::shared_ptr<uikit::View>& container)
    : style_(style), container_(container), hasContainer_(container != nullptr) {}

std::shared_ptr<ZQRNetworkErrorMessagePresenter> ZQRNetworkErrorMessagePresenter::init() {
  return std::shared_ptr<ZQRNetworkErrorMessagePresenter>(new ZQRNetworkErrorMessagePresenter(kShowMessage, nullptr));
}

std::shared_ptr<ZQRNetworkErrorMessagePresenter> ZQRNetworkErrorMessagePresenter::initWithMessage(
    const std::shared_ptr<uikit::View>& container) {
  return std::shared_ptr<ZQRNetworkErrorMessagePresenter>(new ZQRNetworkErrorMessagePresenter(kShowMessage, container));
}

std::shared_ptr<ZQRNetworkErrorMessagePresenter> ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(
    const std::shared_ptr<uikit::View>& container) {
  return std::shared_ptr<ZQRNetworkErrorMessagePresenter>(
      new ZQRNetworkErrorMessagePresenter(kShowMessage | kMask, container));
}

std::shared_ptr<ZQRNetworkErrorMessagePresenter> ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(
    const std::shared_ptr<uikit::View>& container) {
  return std::shared_ptr<ZQRNetworkErrorMessagePresenter>(
      new ZQRNetworkErrorMessagePresenter(kShowMessage | kMaskWithActivity, container));
}

std::shared_ptr<uikit::View> ZQRNetworkErrorMessagePresenter::maskView() {
  if (!mask_) {
    mask_ = std::make_shared<uikit::View>(uikit::Screen::bounds());
    mask_->backgroundColor = uikit::Color::black(0.3);
    mask_->userInteractionEnabled = true;  // the dimmed window takes no touches
  }
  return mask_;
}

void ZQRNetworkErrorMessagePresenter::showMaskView() {
  auto mask = maskView();
  mask->removeAllSubviews();
  if (auto window = Functions::appWindow()) window->addSubview(mask);
}

void ZQRNetworkErrorMessagePresenter::showActivityIndicatorView() {
  // Has to run before the gif is added, since it empties the mask. If no gif can be made, the
  // plain mask stays up.
  showMaskView();
  auto* components = uiComponents();
  if (!components) return;
  auto gif = components->makeLoadingGif();
  if (!gif) return;
  auto mask = maskView();
  mask->addSubview(gif);
  gif->translatesAutoresizingMaskIntoConstraints = false;
  gif->setDimension(uikit::LayoutAttribute::Width, 100);
  gif->setDimension(uikit::LayoutAttribute::Height, 100);
  // Stays 0 unless the container is alive, its controller has a navigation controller and navHiden
  // returns true; then the gif is pinned 64 off the mask's vertical center.
  double offset = 0;
  if (auto container = container_.lock()) {
    auto controller = nearsetViewController(container);
    if (controller && controller->navigationController() && navHiden(controller.get())) offset = 64;
  }
  gif->pin(uikit::LayoutAttribute::CenterX, mask, uikit::LayoutAttribute::CenterX);
  gif->pin(uikit::LayoutAttribute::CenterY, mask, uikit::LayoutAttribute::CenterY, offset);
}

void ZQRNetworkErrorMessagePresenter::removeMaskView() {
  if (mask_) mask_->removeFromSuperview();
}

void ZQRNetworkErrorMessagePresenter::netWorkStartRequest() {
  // kMask is tested first, so a style holding both mask bits shows no gif.
  if (style_ & kMask)
    showMaskView();
  else if (style_ & kMaskWithActivity)
    showActivityIndicatorView();
}

void ZQRNetworkErrorMessagePresenter::netWorkEndRequestReult(bool success,
                                                            const std::shared_ptr<model::ZQRNetworkModel>& modle) {
  // Done before the outcome is looked at, so success, cancellation and a missing error model all
  // lift the mask.
  removeMaskView();
  if (success) return;
  auto error = std::dynamic_pointer_cast<ZQRNetworkErrorModel>(modle);
  // Without an error model there is no message to show.
  if (!error || error->isCancelled()) return;
  std::shared_ptr<uikit::View> target;
  if (hasContainer_) {
    target = container_.lock();
    if (!target) return;  // the page is gone: nobody to tell
  } else {
    // No container was given at creation, so the alert goes to the app window.
    target = Functions::appWindow();
  }
  auto* components = uiComponents();
  if (target && components) components->showAlertMessage(target, error->message(), nullptr);
}

}  // namespace qf::network
