/*
 * Slides a drawer view and a dimming shade in and out of the app window. Showing and hiding follow
 * one pattern: raise generation_, animate towards an end state with applyShown or applyHidden, and
 * let the completion act only if no newer show or hide has begun. The animation blocks hold the
 * helper weakly, so once it is destroyed they do nothing. Create it through initWithDrawerView,
 * since the constructor alone leaves shadeView_ null.
 */
#include "ui/ZQRShadeDrawerHelper.h"

#include "network/Functions.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::ui {

ZQRShadeDrawerHelper::ZQRShadeDrawerHelper(std::shared_ptr<uikit::View> drawerView, uikit::Color shadeColor,
                                           double shadeAlpha, bool hideStatusBar)
    : drawerView_(std::move(drawerView)),
      shadeColor_(shadeColor),
      shadeAlpha_(shadeAlpha),
      hideStatusBar_(hideStatusBar) {}

std::shared_ptr<ZQRShadeDrawerHelper> ZQRShadeDrawerHelper::initWithDrawerView(std::shared_ptr<uikit::View> drawerView,
                                                                               uikit::Color shadeColor,
                                                                               double shadeAlpha, bool hideStatusBar) {
  auto helper = std::make_shared<ZQRShadeDrawerHelper>(std::move(drawerView), shadeColor, shadeAlpha, hideStatusBar);
  helper->shadeView_ = std::make_shared<uikit::View>(helper->shadeFrame());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // A strong capture would close a cycle from helper to shade to recogniser and back, and none of
  // them would be freed.
  std::weak_ptr<ZQRShadeDrawerHelper> weak = helper;
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapEvent();
  });
  helper->shadeView_->addGestureRecognizer(tap);
  return helper;
}

uikit::Rect ZQRShadeDrawerHelper::shadeFrame() const {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  if (hideStatusBar_) return {0, 0, w, h};
  // With a status bar of 20 on a screen 667 high, the shade starts at y 20 and is 647 high.
  const double s = uikit::StatusBar::height();
  return {0, s, w, h - s};
}

uikit::Rect ZQRShadeDrawerHelper::drawerFrame(bool shown) const {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  // Only the drawer's height is taken from the view; its width follows the screen. A drawer 300
  // high on a screen of 667 sits at y 367 when shown and at y 667, just below the edge, when
  // hidden.
  const double d = drawerView_ ? drawerView_->bounds().height() : 0;
  return {0, shown ? h - d : h, w, d};
}

void ZQRShadeDrawerHelper::applyShown() {
  shadeView_->alpha = shadeAlpha_;
  if (drawerView_) drawerView_->setFrame(drawerFrame(true));
}

void ZQRShadeDrawerHelper::applyHidden() {
  shadeView_->alpha = 0;
  if (drawerView_) drawerView_->setFrame(drawerFrame(false));
}

void ZQRShadeDrawerHelper::showWithDuration(double seconds) {
  auto window = network::Functions::appWindow();
  if (!window) return;
  const unsigned generation = ++generation_;
  shadeView_->backgroundColor = shadeColor_;
  shadeView_->alpha = 0;
  shadeView_->setFrame(shadeFrame());
  // The shade goes in before the drawer, so the drawer lies above it and is not dimmed.
  window->addSubview(shadeView_);
  if (drawerView_) window->addSubview(drawerView_);
  std::weak_ptr<ZQRShadeDrawerHelper> weak = weak_from_this();
  uikit::ViewAnimation::animate(
      seconds, 0, uikit::ViewAnimation::CurveEaseInOut,
      [weak] {
        if (auto self = weak.lock()) self->applyShown();
      },
      [weak, generation](bool) {
        auto self = weak.lock();
        // If a hide starts before this show ends, the counter goes from 1 to 2 and this block,
        // still holding 1, does not put the drawer back.
        if (self && self->generation_ == generation) self->applyShown();
      });
}

void ZQRShadeDrawerHelper::hideWithDuration(double seconds) {
  const unsigned generation = ++generation_;
  std::weak_ptr<ZQRShadeDrawerHelper> weak = weak_from_this();
  uikit::ViewAnimation::animate(
      seconds, 0, uikit::ViewAnimation::CurveEaseInOut,
      [weak] {
        if (auto self = weak.lock()) self->applyHidden();
      },
      [weak, generation](bool) {
        auto self = weak.lock();
        // A newer show has already added the views again, so removing them here would take away
        // the drawer it is showing.
        if (!self || self->generation_ != generation) return;
        self->applyHidden();
        if (self->drawerView_) self->drawerView_->removeFromSuperview();
        self->shadeView_->removeFromSuperview();
      });
}

void ZQRShadeDrawerHelper::tapEvent() {
  if (auto d = delegate.lock()) d->shadeViewTapped();
}

}  // namespace qf::ui
