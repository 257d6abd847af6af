/*
 * Keeps one countdown per identifier in a process-wide registry, so a wait goes on when its button
 * is replaced. startCountDown schedules a repeating timer and each timerFired lowers remainTime
 * and updates the attached button, which is held weakly and may be gone. A background task is
 * requested for the length of the countdown and ended with it.
 */
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"

#include <map>

#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit::ui {
namespace {

std::map<std::string, std::shared_ptr<RQASRegVerifyTimer>>& registry() {
  static std::map<std::string, std::shared_ptr<RQASRegVerifyTimer>> timers;
  return timers;
}

std::string countdownTitle(long seconds) {
  std::string format = RQAS_kitText("重新获取(%@s)");
  std::string value = std::to_string(seconds);
  auto at = format.find("%@");
  if (at == std::string::npos) return format;
  return format.replace(at, 2, value);
}

}  // namespace

std::shared_ptr<RQASRegVerifyTimer> RQASRegVerifyTimer::instanceWithIdentifier(const std::string& identifier) {
  // Indexing inserts an empty entry for a new identifier, which is then filled through the
  // reference.
  auto& slot = registry()[identifier];
  if (!slot) slot = std::make_shared<RQASRegVerifyTimer>();
  return slot;
}

void RQASRegVerifyTimer::resetRegistry() {
  // Timers are stopped first, because a countdown held elsewhere outlives the registry and would
  // go on ticking.
  for (auto& [id, t] : registry())
    if (t->timer) t->timer->invalidate();
  registry().clear();
}

void RQASRegVerifyTimer::showRemaining(uikit::Button& button) const {
  std::string title = countdownTitle(remainTime);
  button.setTitle(title, uikit::Normal);
  button.setTitle(title, uikit::Disabled);
  button.setEnabled(false);
}

void RQASRegVerifyTimer::setCountDownButton(const std::shared_ptr<uikit::Button>& button) {
  // Also covers null when no button is attached or the old one has died.
  if (button == button_.lock()) return;
  if (button) {
    if (remainTime != 0) {
      showRemaining(*button);
    } else {
      button->setTitle(RQAS_kitText("获取"), uikit::Normal);
      button->setEnabled(true);
    }
  }
  button_ = button;
}

void RQASRegVerifyTimer::startCountDown() {
  if (timer) return;
  remainTime = totalCountDownTime;
  std::weak_ptr<RQASRegVerifyTimer> weak = shared_from_this();
  timer = platform::RunLoop::main().scheduleTimer(1.0, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->timerFired();
  });
  // The first step is taken at once, so a total of 60 shows 59 immediately and ends on the 59th
  // scheduled tick.
  timerFired();
  beginBackGroundTask();
}

void RQASRegVerifyTimer::timerFired() {
  auto button = button_.lock();
  // At 1 the wait ends instead of showing 0. Clearing the timer is what lets startCountDown run
  // again.
  if (remainTime < 2) {
    remainTime = 0;
    if (timer) timer->invalidate();
    timer.reset();
    if (button) {
      std::string title = RQAS_kitText("重新获取");
      button->setTitle(title, uikit::Normal);
      button->setTitle(title, uikit::Disabled);
      button->setEnabled(true);
    }
    endBackGroundTask();
    return;
  }
  --remainTime;
  if (button) showRemaining(*button);
}

void RQASRegVerifyTimer::beginBackGroundTask() {
  std::weak_ptr<RQASRegVerifyTimer> weak = shared_from_this();
  // Ends the task if the system's background time runs out before the countdown does.
  bgTask = uikit::Application::shared().beginBackgroundTask([weak] {
    if (auto self = weak.lock()) self->endBackGroundTask();
  });
}

void RQASRegVerifyTimer::endBackGroundTask() {
  uikit::Application::shared().endBackgroundTask(bgTask);
  bgTask = uikit::Application::kInvalidBackgroundTask;
}

}  // namespace qf::accountkit::ui
