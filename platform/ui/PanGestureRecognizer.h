#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace qf::uikit {

// Begins once the touch has moved more than 10 points; reports the
// translation from where the touch began.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "PanGestureRecognizer"; }
  Point translationIn(const View* v) const;
  void setTranslation(Point t, const View* v);
  // Points per second over the last move, on the touches' timestamps.
  Point velocityIn(const View* v) const { return velocity_; }
  void touchBegan(const Touch& t) override;
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;

 private:
  Point origin_;
  Point velocity_;
  double lastTime_ = 0;
};

}  // namespace qf::uikit
