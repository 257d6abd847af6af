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
  // Each step keeps the label until it has run: a count runs to its end.
  auto self = std::static_pointer_cast<LoadLabel>(sharedView());
  int64_t steps = count > 0 ? count : -count;
  for (int64_t k = 0; k < steps; ++k) {
    int64_t i = count > 0 ? k : -count - k;
    platform::DispatchQueue::global().asyncAfter(static_cast<double>(k) * kStep, [=] {
      platform::RunLoop::main().post([=] { self->countStep(i, count, hasFloat, newIntNum, newFloatNum); });
    });
  }
}

void LoadLabel::countStep(int64_t i, int64_t count, bool hasFloat, int64_t newIntNum, int64_t newFloatNum) {
  bool last = count > 0 ? i >= count - 1 : i <= 1;
  if (last) {
    Label::setText(cacheStr_);
    intNum_ = newIntNum;
    if (hasFloat) flotNum_ = newFloatNum;
    return;
  }
  Label::setText(std::to_string(i) + (hasFloat ? ".00" : ""));
}

}  // namespace qf::ui
