/*
 * Plays animations without drawing frames in between. Each public call fills a Record with what
 * was asked for and passes it to run(), which stamps and logs it, calls the animations block
 * before returning, and posts the completion on the main loop. The log is one list for the whole
 * process; records() copies it out and clearRecords() empties it, while completions already posted
 * still run.
 */
#include "platform/ui/ViewAnimation.h"

#include <deque>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/MainThread.h"

namespace qf::uikit {
namespace {

std::deque<ViewAnimation::Record>& log() {
  static std::deque<ViewAnimation::Record> l;
  return l;
}

void run(ViewAnimation::Record r, std::function<void()> animations, std::function<void(bool)> completion) {
  assertMainThread("ViewAnimation::animate");
  auto& loop = qf::platform::RunLoop::main();
  r.startedAt = loop.now();
  // Logged before the block runs, so an animation started inside the block is recorded after this
  // one.
  log().push_back(r);
  while (log().size() > ViewAnimation::kMaxRecords) log().pop_front();
  if (animations) animations();
  // Each part is clamped by itself: a delay of -1 with a duration of 0.3 gives 0.3, not 0. The
  // record keeps the -1.
  double after = std::max(0.0, r.delay) + std::max(0.0, r.duration);
  if (completion) loop.postAfter(after, [completion = std::move(completion)] { completion(true); });
}

}  // namespace

void ViewAnimation::animate(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
  animate(duration, 0, None, std::move(animations), std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, unsigned options, std::function<void()> animations,
                            std::function<void(bool)> completion) {
  Record r;
  r.kind = "animate";
  r.duration = duration;
  r.delay = delay;
  r.options = options;
  run(r, std::move(animations), std::move(completion));
}

void ViewAnimation::animateWithSpring(double duration, double delay, double damping, double velocity,
                                      unsigned options, std::function<void()> animations,
                                      std::function<void(bool)> completion) {
  Record r;
  r.kind = "spring";
  r.duration = duration;
  r.delay = delay;
  r.options = options;
  r.damping = damping;
  r.velocity = velocity;
  run(r, std::move(animations), std::move(completion));
}

void ViewAnimation::transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                               std::function<void()> animations, std::function<void(bool)> completion) {
  Record r;
  r.kind = "transition";
  r.duration = duration;
  r.options = options;
  // The record holds the view weakly, so the log does not keep it alive.
  r.view = view;
  run(r, std::move(animations), std::move(completion));
}

std::vector<ViewAnimation::Record> ViewAnimation::records() { return {log().begin(), log().end()}; }
void ViewAnimation::clearRecords() { log().clear(); }

}  // namespace qf::uikit
