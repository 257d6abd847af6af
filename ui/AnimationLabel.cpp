/*
 * Types a label's text in by queuing one delayed step per UTF-16 unit; each step hops to the main
 * run loop and shows a longer prefix. noAnimation_ also marks a run in progress: startAnimation
 * sets it and the last step clears it, and in between setText only stores its text. The steps read
 * str_ when they fire, so a text stored during a run shows up in the steps still to come.
 */
#include "ui/AnimationLabel.h"

#include <algorithm>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::ui {

namespace {
// The first `units` UTF-16 units of the text, one fewer rather than half of
// a surrogate pair.
std::string prefixUnits(const std::string& text, size_t units) {
  std::u16string wide = uikit::utf16::toUtf16(text);
  units = std::min(units, wide.size());
  // A cut right after a high surrogate backs off by one: of three units, a letter and a pair,
  // asking for 2 gives 1.
  if (units > 0 && units < wide.size() && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
  return uikit::utf16::toUtf8(std::u16string_view(wide).substr(0, units));
}
}  // namespace

void AnimationLabel::setText(const std::string& text) {
  str_ = text;
  if (!noAnimation_) startAnimation();
}

void AnimationLabel::startAnimation() {
  if (str_.empty()) return;
  noAnimation_ = true;
  size_t n = uikit::utf16::length(str_);
  std::weak_ptr<AnimationLabel> weak = std::static_pointer_cast<AnimationLabel>(sharedView());
  // For three units the steps fire at 0, 0.02, 0.04 and 0.06 s; step 0 shows an empty text and
  // step 3 ends the run.
  for (size_t i = 0; i <= n; ++i) {
    platform::DispatchQueue::global().asyncAfter(static_cast<double>(i) * kStep, [weak, i, n] {
      platform::RunLoop::main().post([weak, i, n] {
        if (auto self = weak.lock()) self->typeStep(i, n);
      });
    });
  }
}

void AnimationLabel::typeStep(size_t i, size_t n) {
  if (i >= n) {
    Label::setText(str_);
    noAnimation_ = false;
    return;
  }
  Label::setText(prefixUnits(str_, i));
}

void AnimationLabel::hidenRespectWithBlock(std::function<void()> block) {
  std::weak_ptr<AnimationLabel> weak = std::static_pointer_cast<AnimationLabel>(sharedView());
  platform::RunLoop::main().postAfter(1.5, [weak, block] {
    auto self = weak.lock();
    if (!self) return;
    uikit::ViewAnimation::animate(
        2, [self] { self->alpha = 0; },
        [weak, block](bool) {
          auto label = weak.lock();
          if (!label) return;
          // The qualified call bypasses the typing setText, so str_ keeps its text.
          label->Label::setText("");
          if (block) block();
          label->alpha = 1;
        });
  });
}

}  // namespace qf::ui
