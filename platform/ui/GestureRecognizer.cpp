/*
 * Tracks the latest touch and drives the state machine behind each gesture. Every state change
 * except reset() goes through setState, which may consult the delegate and then runs the actions.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace qf::uikit {

Point GestureRecognizer::locationIn(const View* v) const { return last_.locationIn(v); }

void GestureRecognizer::touchBegan(const Touch& t) {
  last_ = t;
  start_ = t.location;
}
void GestureRecognizer::touchMoved(const Touch& t) { last_ = t; }
void GestureRecognizer::touchEnded(const Touch& t) { last_ = t; }
void GestureRecognizer::touchCancelled(const Touch& t) {
  last_ = t;
  if (isRecognized()) setState(State::Cancelled);
}

void GestureRecognizer::reset() {
  state_ = State::Possible;
  began_ = false;
}

void GestureRecognizer::setState(State s) {
  // An Ended that follows a Began is not asked about again; a gesture that goes straight to Ended
  // is asked here.
  if ((s == State::Began || (s == State::Ended && !began_)) && state_ == State::Possible) {
    auto d = delegate_.lock();
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
      state_ = State::Failed;
      return;
    }
  }
  if (s == State::Began) began_ = true;
  state_ = s;
  if (s == State::Began || s == State::Changed || s == State::Ended || s == State::Cancelled) {
    // Holds the recogniser alive in case an action drops its last other owner.
    auto self = shared_from_this();
    actions_.send(*this);
  }
}

}  // namespace qf::uikit
