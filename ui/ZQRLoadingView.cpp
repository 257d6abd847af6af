/*
 * Covers the window with a clear view that fades in and out around a centred spinner. It stays in
 * the view tree until the closing fade completes, and swallows touches by answering hit tests
 * itself.
 */
#include "ui/ZQRLoadingView.h"

#include "network/Functions.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "ui/ZQRLoadingGif.h"

namespace qf::ui {

std::shared_ptr<ZQRLoadingView> ZQRLoadingView::init() {
  const double width = uikit::Screen::width(), height = uikit::Screen::height();
  auto overlay = std::make_shared<ZQRLoadingView>(uikit::Rect{0, 0, width, height});
  overlay->backgroundColor = uikit::Color::clear();
  overlay->alpha = 0;
  // Half the spinner's 100 points is taken off the centre: x is 137.5 on a screen 375 wide.
  overlay->loading = ZQRLoadingGif::initWithFrame({width / 2 - 50, height / 2 - 50, 100, 100});
  overlay->addSubview(overlay->loading);
  return overlay;
}

void ZQRLoadingView::startLoading() {
  auto window = network::Functions::appWindow();
  if (!window) return;
  auto self = sharedView();
  window->addSubview(self);
  uikit::ViewAnimation::animate(kFadeSeconds, [self] { self->alpha = 1; });
}

// Opacity is not tested, which is why touches are still caught during the fades.
std::shared_ptr<uikit::View> ZQRLoadingView::hitTest(uikit::Point p) {
  if (hidden || !userInteractionEnabled || !pointInside(p)) return nullptr;
  return sharedView();
}

void ZQRLoadingView::endLoading() {
  auto self = sharedView();
  uikit::ViewAnimation::animate(
      kFadeSeconds, [self] { self->alpha = 0; }, [self](bool) { self->removeFromSuperview(); });
}

}  // namespace qf::ui
