/*
 * Recognizes a long press by racing a main-loop timer against the touch. The timer moves the state
 * from Possible to Began; too much movement or an early lift fails the gesture first. After Began,
 * moves report Changed and the lift reports Ended.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/runtime/RunLoop.h"

namespace qf::uikit {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void LongPressGestureRecognizer::touchBegan(const Touch& t) {
  GestureRecognizer::touchBegan(t);
  // A further touch restarts the wait, so two timers don't run at once.
  stopTimer();
  // The timer holds the recognizer weakly and rechecks the state, so firing late does nothing.
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = qf::platform::RunLoop::main().postAfter(minimumPressDuration, [weak] {
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    if (self && self->state() == State::Possible) self->setState(State::Began);
  });
}

void LongPressGestureRecognizer::touchMoved(const Touch& t) {
  GestureRecognizer::touchMoved(t);
  if (state() == State::Possible) {
    // The distance is a straight line: a move of (6, 8) is exactly 10 and still allowed, while (8,
    // 8) is about 11.3 and fails.
    if (std::hypot(t.location.x - start_.x, t.location.y - start_.y) > 10) {
      stopTimer();
      setState(State::Failed);
    }
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void LongPressGestureRecognizer::touchEnded(const Touch& t) {
  GestureRecognizer::touchEnded(t);
  stopTimer();
  if (state() == State::Began || state() == State::Changed) {
    setState(State::Ended);
  } else if (state() == State::Possible) {
    setState(State::Failed);
  }
}

void LongPressGestureRecognizer::touchCancelled(const Touch& t) {
  stopTimer();
  GestureRecognizer::touchCancelled(t);
}

void LongPressGestureRecognizer::reset() {
  stopTimer();
  GestureRecognizer::reset();
}

}  // namespace qf::uikit
