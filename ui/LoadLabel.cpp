#include "ui/LoadLabel.h"

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::ui {

void LoadLabel::setText(const std::string& text) {
  auto self = std::static_pointer_cast<LoadLabel>(sharedView());
  uikit::ViewAnimation::animate(
      0.25, [self] { self->alpha = 0; },
      [self, text](bool) {
        self->Label::setText(text);
        uikit::ViewAnimation::animate(0.25, [self] { self->alpha = 1; });
      });
}

void LoadLabel::actWithCount(int64_t count, int64_t, bool hasFloat, int64_t newIntNum, int64_t newFloatNum) {
  if (count == 0) return;
  // The magnitude in unsigned arithmetic: negating the most negative count
  // would overflow.
  uint64_t steps = count > 0 ? static_cast<uint64_t>(count) : 0 - static_cast<uint64_t>(count);
  Count run{steps, count > 0, hasFloat, newIntNum, newFloatNum};
  scheduleStep(std::static_pointer_cast<LoadLabel>(sharedView()), run, 0);
}

// One step at a time, each scheduling the next, so a count of any size holds
// one pending step. Each step keeps the label until it has run: a count runs
// to its end.
void LoadLabel::scheduleStep(const std::shared_ptr<LoadLabel>& self, const Count& run, uint64_t k) {
  platform::DispatchQueue::global().asyncAfter(k == 0 ? 0 : kStep, [self, run, k] {
    platform::RunLoop::main().post([self, run, k] { self->countStep(run, k); });
  });
}

void LoadLabel::countStep(const Count& run, uint64_t k) {
  if (k + 1 >= run.steps) {
    Label::setText(cacheStr_);
    intNum_ = run.newIntNum;
    if (run.hasFloat) flotNum_ = run.newFloatNum;
    return;
  }
  // Up from 0, or down from the magnitude of a negative count.
  uint64_t shown = run.up ? k : run.steps - k;
  Label::setText(std::to_string(shown) + (run.hasFloat ? ".00" : ""));
  scheduleStep(std::static_pointer_cast<LoadLabel>(sharedView()), run, k + 1);
}

}  // namespace qf::ui
