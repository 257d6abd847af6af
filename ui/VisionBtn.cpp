/*
 * Builds a button with a hidden, faint disc inside it and plays the ripple on each tap. A tap runs
 * clickBlock first, then the disc is shown, grown and faded, and finally put back to its resting
 * state for the next tap.
 */
#include "ui/VisionBtn.h"

#include "platform/ui/ViewAnimation.h"

namespace qf::ui {

VisionBtn::VisionBtn(uikit::Rect frame) : Button(frame) {}

std::shared_ptr<VisionBtn> VisionBtn::initWithFrame(uikit::Rect frame) {
  auto button = std::make_shared<VisionBtn>(frame);
  auto disc = std::make_shared<Vision>(uikit::Rect{25, 25, frame.width() - 50, frame.height() - 50});
  disc->backgroundColor = uikit::Color::clear();
  disc->setClipsToBounds(true);
  disc->hidden = true;
  // The disc lies over the button and must not take its touches.
  disc->userInteractionEnabled = false;
  disc->alpha = 0.2;
  button->addSubview(disc);
  button->vision_ = disc;
  std::weak_ptr<VisionBtn> weak = button;
  button->addAction(
      [weak](uikit::Control&) {
        if (auto b = weak.lock()) b->clickAction();
      },
      uikit::TouchUpInside);
  return button;
}

void VisionBtn::clickAction() {
  // Holds the button through the call, since the block may drop its last other owner.
  auto keep = std::static_pointer_cast<VisionBtn>(sharedView());
  if (clickBlock) {
    // Runs a copy, so the block may replace or clear clickBlock while it is running.
    auto block = clickBlock;
    block(*this);
  }
  auto disc = vision_;
  if (!disc) return;
  uikit::Rect kept = disc->frame();
  disc->hidden = false;
  double w = frame().width(), h = frame().height();
  uikit::ViewAnimation::animate(
      0.5,
      [disc, w, h] {
        // On a 100 by 100 button the disc goes from 50 by 50 at (25, 25) to 120 by 120 at (-10,
        // -10).
        disc->setFrame({-10, -10, w + 20, h + 20});
        disc->alpha = 0;
      },
      [disc, kept](bool) {
        disc->setFrame(kept);
        disc->hidden = true;
        disc->alpha = 0.2;
      });
}

}  // namespace qf::ui
