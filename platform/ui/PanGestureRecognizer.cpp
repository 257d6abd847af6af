/*
 * Turns a stream of touches into pan states, a translation and a velocity. The translation is the
 * last location minus origin_, which touchBegan sets.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

namespace qf::uikit {

Point PanGestureRecognizer::translationIn(const View*) const {
  return {last_.location.x - origin_.x, last_.location.y - origin_.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View*) {
  // Shifts the origin, not start_: at x 50, a translation of 10 puts the origin at 40.
  origin_ = {last_.location.x - t.x, last_.location.y - t.y};
}

void PanGestureRecognizer::touchBegan(const Touch& t) {
  GestureRecognizer::touchBegan(t);
  origin_ = t.location;
  velocity_ = {};
  lastTime_ = t.timestamp;
}

void PanGestureRecognizer::touchMoved(const Touch& t) {
  // Read before the base call, which takes in the new touch.
  Point prev = last_.location;
  GestureRecognizer::touchMoved(t);
  double dt = t.timestamp - lastTime_;
  // Equal or backward timestamps give zero velocity instead of a division by zero.
  velocity_ = dt > 0 ? Point{(t.location.x - prev.x) / dt, (t.location.y - prev.y) / dt} : Point{};
  lastTime_ = t.timestamp;
  if (state() == State::Possible) {
    // A move of (6, 8) is exactly 10 and does not begin the pan.
    if (std::hypot(t.location.x - start_.x, t.location.y - start_.y) > 10) setState(State::Began);
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void PanGestureRecognizer::touchEnded(const Touch& t) {
  GestureRecognizer::touchEnded(t);
  if (state() == State::Began || state() == State::Changed) {
    setState(State::Ended);
  } else if (state() == State::Possible) {
    setState(State::Failed);
  }
}

}  // namespace qf::uikit
