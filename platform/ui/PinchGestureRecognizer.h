#pragma once

#include <vector>

#include "platform/ui/GestureRecognizer.h"

namespace qf::uikit {

// Two fingers moving apart or together. The scale is the fingers' distance
// over their distance when the pinch began (settable, as a page resets it
// between steps). The window delivers one finger at a time, which never
// makes a pinch; two-finger pinches come through the pinch* calls (the
// screen driver plays them). Begins at the first move that changes the
// distance, if the delegate agrees.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "PinchGestureRecognizer"; }

  double scale() const { return scale_; }
  void setScale(double scale);
  // Scale per second over the last move.
  double velocity() const { return velocity_; }

  size_t numberOfTouches() const { return touches_.size(); }
  // Where finger `index` is, in `v`'s coordinates (window coordinates for
  // none); the origin when there is no such finger.
  Point locationOfTouch(size_t index, const View* v) const;

  // Both fingers' touches, in window coordinates.
  void pinchBegan(const Touch& first, const Touch& second);
  void pinchMoved(const Touch& first, const Touch& second);
  void pinchEnded(const Touch& first, const Touch& second);
  void pinchCancelled();

  void touchEnded(const Touch& t) override;
  void reset() override;

 private:
  static double distance(const Touch& a, const Touch& b);
  std::vector<Touch> touches_;
  double startDistance_ = 0;
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace qf::uikit
