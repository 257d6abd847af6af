#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace qf::platform {
class Timer;
}

namespace qf::uikit {

// Begins when a touch has stayed down (within 10 points) for the minimum
// duration on the main loop's clock; ends with the touch.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  ~LongPressGestureRecognizer() override;
  std::string className() const override { return "LongPressGestureRecognizer"; }
  double minimumPressDuration = 0.5;
  void touchBegan(const Touch& t) override;
  void touchMoved(const Touch& t) override;
  void touchEnded(const Touch& t) override;
  void touchCancelled(const Touch& t) override;
  void reset() override;

 private:
  void stopTimer();
  std::shared_ptr<qf::platform::Timer> timer_;
};

}  // namespace qf::uikit
