/*
 * Fails a tap as soon as the touch is more than 10 points from start_; touchEnded then leaves the
 * failed state alone, so moving back does not revive it.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace qf::uikit {

void TapGestureRecognizer::touchMoved(const Touch& t) {
  GestureRecognizer::touchMoved(t);
  if (state() == State::Possible && std::hypot(t.location.x - start_.x, t.location.y - start_.y) > 10) {
    setState(State::Failed);
  }
}

void TapGestureRecognizer::touchEnded(const Touch& t) {
  GestureRecognizer::touchEnded(t);
  if (state() != State::Possible) return;
  if (t.tapCount >= numberOfTapsRequired && std::hypot(t.location.x - start_.x, t.location.y - start_.y) <= 10) {
    setState(State::Ended);
  } else {
    setState(State::Failed);
  }
}

}  // namespace qf::uikit
