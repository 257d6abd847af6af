#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

namespace qf::accountkit::ui {

// The wait before another code may be asked for: 60 one-second ticks per
// identifier, one countdown per identifier for the whole run, driving the
// title and enabled state of whichever button is attached.
class RQASRegVerifyTimer : public std::enable_shared_from_this<RQASRegVerifyTimer> {
 public:
  // The registry's countdown for the identifier, made on first request.
  static std::shared_ptr<RQASRegVerifyTimer> instanceWithIdentifier(const std::string& identifier);
  // Forgets every countdown (tests start over).
  static void resetRegistry();

  long totalCountDownTime = 60;
  long remainTime = 0;
  std::shared_ptr<platform::Timer> timer;
  uikit::Application::BackgroundTaskIdentifier bgTask = uikit::Application::kInvalidBackgroundTask;

  std::shared_ptr<uikit::Button> countDownButton() const { return button_.lock(); }
  // Brings the button up to date at once; null detaches.
  void setCountDownButton(const std::shared_ptr<uikit::Button>& button);
  // Does nothing while a countdown runs.
  void startCountDown();
  void timerFired();
  void beginBackGroundTask();
  void endBackGroundTask();

 private:
  void showRemaining(uikit::Button& button) const;
  std::weak_ptr<uikit::Button> button_;
};

}  // namespace qf::accountkit::ui
