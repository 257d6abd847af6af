/*
 * Runs a modal box through its life: initBox builds the box and its dim layer, show puts both in
 * the key window and slides the box up, and hiden slides it down and removes both. While shown,
 * the box and the layer own each other, so each way off the screen has to break that tie. Delayed
 * steps hold the box weakly, while the closing animation holds it strongly until it is done.
 */
#include "ui/InfoBox.h"

#include "network/SessionGate.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::ui {

InfoBox::~InfoBox() = default;

double InfoBox::offHeight() const { return uikit::Screen::height() / 5; }

// Needs a box already owned by a shared_ptr, because it calls sharedView; that rules out calling
// it from a constructor. The frame starts at the screen's bottom edge, so the first slide comes
// from below.
void InfoBox::initBox(std::function<void(int)> a) {
  const double screenWidth = uikit::Screen::width(), screenHeight = uikit::Screen::height();
  setFrame({(screenWidth - selfWidth()) / 2, screenHeight, selfWidth(), selfHeight()});
  action = std::move(a);
  backgroundColor = uikit::Color::white();
  layer()->cornerRadius = 5;
  setClipsToBounds(true);

  vision_ = std::make_shared<uikit::View>(uikit::Rect{0, 0, screenWidth, screenHeight});
  vision_->backgroundColor = uikit::Color::black(0.5);
  vision_->alpha = 0;
  vision_->tag = kVisionTag;
  vision_->userInteractionEnabled = true;
  auto recognizer = std::make_shared<uikit::TapGestureRecognizer>();
  // The box owns the layer and the layer its recognizer, so a strong capture here would be a
  // cycle.
  std::weak_ptr<InfoBox> weak = std::static_pointer_cast<InfoBox>(sharedView());
  recognizer->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tap();
  });
  vision_->addGestureRecognizer(recognizer);
  // The box joins its dim layer when it is shown: a box made and dropped
  // without showing must not keep itself alive through its layer.
  network::sessionGate().addHashVc(sharedView());
}

void InfoBox::show() {
  if (showing_ || !vision_) return;
  auto window = uikit::Application::shared().keyWindow();
  if (!window) return;
  if (auto earlier = window->viewWithTag(kVisionTag); earlier && earlier != window && earlier != vision_) {
    earlier->removeFromSuperview();
    for (const auto& v : earlier->subviews()) {
      // The mark makes a later hiden on the old box, from its message timer for instance, return
      // at once.
      if (auto box = std::dynamic_pointer_cast<InfoBox>(v)) box->dropped_ = true;
    }
    // The dropped box and its layer hold each other; letting go of the
    // layer's views ends that.
    earlier->removeAllSubviews();
  }
  if (superview() != vision_) vision_->addSubview(sharedView());
  window->addSubview(vision_);
  std::weak_ptr<InfoBox> weak = std::static_pointer_cast<InfoBox>(sharedView());
  uikit::ViewAnimation::animate(
      kSlideSeconds, [weak] {
        if (auto self = weak.lock()) self->handleFrame(true);
      },
      [weak](bool) {
        auto self = weak.lock();
        // A box closed during the slide gets neither the shake nor the message timer.
        if (!self || !self->showing_) return;
        uikit::ViewAnimation::animate(
            kShakeSeconds, [weak] {
              if (auto s = weak.lock()) s->shake(true);
            },
            [weak](bool) {
              uikit::ViewAnimation::animate(kShakeSeconds, [weak] {
                if (auto s = weak.lock()) s->shake(false);
              });
            });
        if (self->messageShow) {
          // The time counts from the end of the slide, not from the call to show.
          platform::RunLoop::main().postAfter(self->messageTime(), [weak] {
            if (auto s = weak.lock()) s->hiden();
          });
        }
      });
}

void InfoBox::handleFrame(bool shown) {
  auto f = frame();
  showing_ = shown;
  if (vision_) vision_->alpha = shown ? 1 : 0;
  if (shown) {
    // On a screen 800 high, a message box of height 200 lands at 400 - 166.7 = 233.3; other boxes
    // land at offHeight, 160 by default.
    f.origin.y = messageShow ? uikit::Screen::height() / 2 - 5.0 / 6.0 * f.height() : offHeight();
  } else {
    f.origin.y = uikit::Screen::height();
  }
  setFrame(f);
}

void InfoBox::shake(bool down) {
  auto f = frame();
  f.origin.y += down ? kShakeOffset : -kShakeOffset;
  setFrame(f);
}

void InfoBox::hiden() {
  // A box closes once: a later timeout or logout sweep finds it closed and
  // does not run its hide block again.
  if (dropped_ || closed_) return;
  // Set before the animation, so a second call during the slide is ignored too. Nothing resets it:
  // make a new box for each showing.
  closed_ = true;
  // The strong capture keeps the box alive through the completion, where leaving its layer may
  // drop the last other reference.
  auto self = std::static_pointer_cast<InfoBox>(sharedView());
  uikit::ViewAnimation::animate(
      kSlideSeconds, [self] { self->handleFrame(false); },
      [self](bool) {
        if (self->vision_) self->vision_->removeFromSuperview();
        self->removeFromSuperview();
        if (auto block = self->hidenBlock) block();
      });
}

void InfoBox::tap() {
  if (tapDisable) return;
  // Keeps the box alive until report has read action. The closing starts before the action hears
  // of the tap.
  auto keep = sharedView();
  hiden();
  report(3);
}

void InfoBox::report(int index) {
  if (auto a = action) a(index);
}

}  // namespace qf::ui
