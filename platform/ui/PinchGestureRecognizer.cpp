/*
 * Turns the positions of two fingers into a scale and its velocity, and moves the recognizer's
 * state along with them. pinchBegan stores both touches and their distance, pinchMoved divides the
 * present distance by the stored one, and an end or a cancel settles the state before resetting.
 * The stored pair also marks a pinch as under way: without it, moves do nothing and an end or
 * cancel only resets.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace qf::uikit {

double PinchGestureRecognizer::distance(const Touch& a, const Touch& b) {
  return std::hypot(a.location.x - b.location.x, a.location.y - b.location.y);
}

void PinchGestureRecognizer::setScale(double scale) {
  // With the fingers 300 apart, setting 2 makes the start distance 150, so a move that leaves them
  // 300 apart still reads 2.
  scale_ = scale;
  // Later moves scale from here: the distance now counts as `scale`.
  if (touches_.size() == 2 && scale > 0) startDistance_ = distance(touches_[0], touches_[1]) / scale;
}

Point PinchGestureRecognizer::locationOfTouch(size_t index, const View* v) const {
  if (index >= touches_.size()) return {};
  return touches_[index].locationIn(v);
}

void PinchGestureRecognizer::pinchBegan(const Touch& first, const Touch& second) {
  if (!enabled) return;
  touches_ = {first, second};
  GestureRecognizer::touchBegan(first);
  startDistance_ = distance(first, second);
  scale_ = 1;
  velocity_ = 0;
  lastTime_ = first.timestamp;
}

void PinchGestureRecognizer::pinchMoved(const Touch& first, const Touch& second) {
  if (touches_.size() != 2 || state() == State::Failed) return;
  touches_ = {first, second};
  GestureRecognizer::touchMoved(first);
  // Fingers that began on the same spot have no distance to divide by, so the scale stays 1.
  double now = startDistance_ > 0 ? distance(first, second) / startDistance_ : 1;
  double dt = first.timestamp - lastTime_;
  // Taken before scale_ is overwritten, as it needs the previous move's scale. Moves with equal
  // timestamps give 0.
  velocity_ = dt > 0 ? (now - scale_) / dt : 0;
  lastTime_ = first.timestamp;
  scale_ = now;
  if (state() == State::Possible) {
    // The tolerance keeps rounding errors from beginning a pinch when both fingers move in
    // parallel.
    if (std::abs(scale_ - 1) > 1e-9) setState(State::Began);
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void PinchGestureRecognizer::pinchEnded(const Touch& first, const Touch& second) {
  if (touches_.size() == 2 && state() != State::Failed) {
    touches_ = {first, second};
    GestureRecognizer::touchEnded(first);
    if (state() == State::Began || state() == State::Changed) {
      setState(State::Ended);
    } else if (state() == State::Possible) {
      setState(State::Failed);
    }
  }
  reset();
}

void PinchGestureRecognizer::pinchCancelled() {
  if (touches_.size() == 2 && isRecognized()) setState(State::Cancelled);
  reset();
}

void PinchGestureRecognizer::touchEnded(const Touch& t) {
  GestureRecognizer::touchEnded(t);
  // One finger is never a pinch.
  if (state() == State::Possible) setState(State::Failed);
}

void PinchGestureRecognizer::reset() {
  GestureRecognizer::reset();
  touches_.clear();
}

}  // namespace qf::uikit
