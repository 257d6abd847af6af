#include <gtest/gtest.h>

#include <atomic>

#include <limits>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform {
namespace {

// Real-time bound of the loops below: only a hung test meets it, since a
// loaded machine under the sanitizers can take long over a worker's turn.
constexpr double kHungAfter = 300;

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::resetMain(RunLoop::Mode::Virtual); }
  RunLoop& loop() { return RunLoop::main(); }
  std::vector<std::string> log;
};

TEST_F(RunLoopTest, PostsAndDelaysRunInDueOrderFifoAtEqualTimes) {
  loop().postAfter(2, [&] { log.push_back("2a"); });
  loop().post([&] { log.push_back("now1"); });
  loop().postAfter(1, [&] { log.push_back("1"); });
  loop().postAfter(2, [&] { log.push_back("2b"); });
  loop().post([&] { log.push_back("now2"); });
  EXPECT_TRUE(log.empty()) << "nothing runs inside post";
  loop().runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"now1", "now2"}));
  loop().advance(1.5);
  EXPECT_EQ(log.back(), "1");
  loop().advance(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"now1", "now2", "1", "2a", "2b"}));
  EXPECT_DOUBLE_EQ(loop().now(), 2.0);
}

// A synchronous wait inside a task turns the loop one task at a time: an
// idle virtual loop jumps to the next due timer, and with nothing queued
// the wait learns that nothing can end it.
TEST_F(RunLoopTest, OneTurnRunsTheEarliestTaskAndMovesAnIdleVirtualClockToIt) {
  loop().postAfter(5, [&] { log.push_back("5"); });
  loop().post([&] { log.push_back("now"); });
  loop().post([&] {
    log.push_back("waiting");
    while (log.back() != "5") ASSERT_TRUE(loop().runOnce());
    log.push_back("done at " + std::to_string(static_cast<int>(loop().now())));
  });
  loop().runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"now", "waiting", "5", "done at 5"}));
  EXPECT_FALSE(loop().runOnce()) << "nothing left to run";
  EXPECT_DOUBLE_EQ(loop().now(), 5.0);
}

TEST_F(RunLoopTest, TaskPostedWhileRunningRunsAfterEarlierOnes) {
  loop().post([&] {
    log.push_back("a");
    loop().post([&] { log.push_back("c"); });
  });
  loop().post([&] { log.push_back("b"); });
  loop().runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
  int ticks = 0;
  std::vector<double> at;
  auto timer = loop().scheduleTimer(1, true, [&](Timer& t) {
    at.push_back(loop().now());
    if (++ticks == 3) t.invalidate();
  });
  loop().advance(10);
  EXPECT_EQ(at, (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(RunLoopTest, InvalidateBeforeFiringAndMovingTheNextFiring) {
  bool fired = false;
  auto cancelled = loop().postAfter(1, [&] { fired = true; });
  cancelled->invalidate();
  cancelled->invalidate();  // twice is harmless

  std::vector<double> at;
  auto moved = loop().scheduleTimer(5, true, [&](Timer&) { at.push_back(loop().now()); });
  moved->setNextFireIn(1);
  loop().advance(7);
  EXPECT_FALSE(fired);
  // Moved to t=1, then back on its 5 s interval.
  EXPECT_EQ(at, (std::vector<double>{1, 6}));
  moved->invalidate();
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiringAndReleasesItsCapture) {
  auto token = std::make_shared<int>(7);
  std::weak_ptr<int> weak = token;
  auto timer = loop().postAfter(1, [token] {});
  token.reset();
  EXPECT_FALSE(weak.expired()) << "the loop holds the callback until it fires";
  loop().advance(1);
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(weak.expired());
}

// Tenths of a second are not exact in binary; summed as seconds they miss
// the one-second mark.
TEST_F(RunLoopTest, SplitAdvancesFireTimersOnTime) {
  bool oneSecond = false;
  loop().postAfter(1, [&] { oneSecond = true; });
  int ticks = 0;
  auto repeating = loop().scheduleTimer(0.1, true, [&](Timer&) { ++ticks; });
  for (int i = 0; i < 10; ++i) loop().advance(0.1);
  EXPECT_TRUE(oneSecond);
  EXPECT_EQ(ticks, 10);
  EXPECT_DOUBLE_EQ(loop().now(), 1.0);
  repeating->invalidate();
}

TEST_F(RunLoopTest, ClockMovePastItsRangeIsRefused) {
  Runtime::setReportSink([](const Runtime::Report&) {});
  Runtime::clearReports();
  bool fired = false;
  loop().postAfter(1, [&] { fired = true; });
  for (double step : {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    loop().advance(step);
    EXPECT_DOUBLE_EQ(loop().now(), 0.0) << step;
  }
  EXPECT_FALSE(fired);
  ASSERT_EQ(Runtime::reports().size(), 3u);
  EXPECT_NE(Runtime::reports().front().message.find("would leave its range"), std::string::npos);
  // A delay too long to represent never comes due, and does not wrap round.
  bool never = false;
  loop().postAfter(1e300, [&] { never = true; });
  loop().advance(2);
  EXPECT_TRUE(fired);
  EXPECT_FALSE(never);
  Runtime::setReportSink(nullptr);
}

// A page holds its timer; the timer's callback holds the page.
TEST_F(RunLoopTest, InvalidatedTimerFreesWhatItsCallbackHolds) {
  struct Page {
    std::shared_ptr<Timer> timer;
  };
  auto page = std::make_shared<Page>();
  std::weak_ptr<Page> weak = page;
  page->timer = loop().scheduleTimer(1, true, [page](Timer&) {});
  auto timer = page->timer;
  timer->invalidate();
  page.reset();
  EXPECT_TRUE(weak.expired());

  // The same from inside its own callback.
  auto again = std::make_shared<Page>();
  std::weak_ptr<Page> weakAgain = again;
  again->timer = loop().scheduleTimer(1, true, [again](Timer& t) { t.invalidate(); });
  again.reset();
  loop().advance(1);
  EXPECT_TRUE(weakAgain.expired());
}

TEST_F(RunLoopTest, OneShotTimerIsValidInsideItsOwnCallback) {
  std::shared_ptr<Timer> timer;
  bool validInside = false;
  timer = loop().postAfter(1, [&] { validInside = timer->isValid(); });
  loop().advance(1);
  EXPECT_TRUE(validInside);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerDoesNotSpin) {
  int ticks = 0;
  auto timer = loop().scheduleTimer(0, true, [&](Timer&) { ++ticks; });
  loop().advance(0.01);
  EXPECT_LE(ticks, 11);
  timer->invalidate();
}

TEST_F(RunLoopTest, WallClockMovesWithAdvanceAndCanBeSetIndependently) {
  loop().setWallSeconds(1'700'000'000);
  double mono = loop().now();
  loop().advance(90);
  EXPECT_DOUBLE_EQ(loop().wallSeconds(), 1'700'000'090);
  loop().setWallSeconds(1'800'000'000);
  EXPECT_DOUBLE_EQ(loop().now(), mono + 90) << "setting the wall clock leaves the monotonic one alone";
  EXPECT_DOUBLE_EQ(loop().wallSeconds(), 1'800'000'000);
}

TEST_F(RunLoopTest, TimerOutlivingItsLoopDoesNothing) {
  auto timer = loop().postAfter(1, [] {});
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  EXPECT_FALSE(timer->isValid());
  timer->invalidate();
  timer->setNextFireIn(1);
}

TEST_F(RunLoopTest, BackgroundTaskHandsItsResultToTheMainLoop) {
  auto queue = DispatchQueue::makeSerial("test.serial");
  int result = 0;
  bool ranOnQueue = false;
  queue->async([&] {
    ranOnQueue = queue->isCurrent();
    int computed = 6 * 7;
    RunLoop::main().post([&, computed] { result = computed; });
  });
  EXPECT_EQ(result, 0);
  loop().runUntilIdle();
  EXPECT_TRUE(ranOnQueue);
  EXPECT_EQ(result, 42);
}

TEST_F(RunLoopTest, SerialQueuePauseIsAStepOnTheVirtualClock) {
  auto queue = DispatchQueue::makeSerial("test.pause");
  std::vector<double> at;
  for (int i = 0; i < 3; ++i) {
    queue->async([&] {
      at.push_back(loop().now());
      queue->pause(1);  // a one-second rest after each task
    });
  }
  loop().runUntilIdle();
  EXPECT_EQ(at, (std::vector<double>{0}));
  loop().advance(1);
  EXPECT_EQ(at, (std::vector<double>{0, 1}));
  loop().advance(5);
  EXPECT_EQ(at, (std::vector<double>{0, 1, 2}));
}

TEST_F(RunLoopTest, PauseOnTheConcurrentQueueIsReported) {
  Runtime::setReportSink([](const Runtime::Report&) {});
  Runtime::clearReports();
  std::vector<double> at;
  for (int i = 0; i < 2; ++i) {
    DispatchQueue::global().async([&] {
      at.push_back(loop().now());
      DispatchQueue::global().pause(1);
    });
  }
  loop().runUntilIdle();
  EXPECT_EQ(at, (std::vector<double>{0, 0}));
  ASSERT_FALSE(Runtime::reports().empty());
  EXPECT_NE(Runtime::reports().front().message.find("pause() on the concurrent queue \"global\" does nothing"),
            std::string::npos);
  Runtime::setReportSink(nullptr);
}

// A task that means to rest between its own steps cannot: its steps land
// at one instant, and the second pause() says so. A pause asked for from
// outside the queue's tasks has nothing to delay and says so too.
TEST_F(RunLoopTest, PausesThatCannotRestAreReported) {
  Runtime::setReportSink([](const Runtime::Report&) {});
  Runtime::clearReports();
  auto queue = DispatchQueue::makeSerial("test.loop");
  std::vector<double> at;
  queue->async([&] {
    for (int step = 0; step < 3; ++step) {
      at.push_back(loop().now());
      queue->pause(1);
    }
  });
  queue->async([&] { at.push_back(loop().now()); });
  loop().runUntilIdle();
  loop().advance(5);
  EXPECT_EQ(at, (std::vector<double>{0, 0, 0, 1}));
  auto reports = Runtime::reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].message.find("pause() called again in one task of the serial queue \"test.loop\""),
            std::string::npos)
      << reports[0].message;

  // One pause at the end of each task is the loop done right: no word.
  Runtime::clearReports();
  for (int i = 0; i < 2; ++i) queue->async([&] { queue->pause(1); });
  loop().advance(5);
  EXPECT_TRUE(Runtime::reports().empty());

  queue->pause(1);
  reports = Runtime::reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].message.find("pause() outside a task of the serial queue \"test.loop\" does nothing"),
            std::string::npos)
      << reports[0].message;
  at.clear();
  queue->async([&] { at.push_back(loop().now()); });
  queue->async([&] { at.push_back(loop().now()); });
  loop().runUntilIdle();
  EXPECT_EQ(at, (std::vector<double>{loop().now(), loop().now()}));
  Runtime::setReportSink(nullptr);
}

TEST_F(RunLoopTest, MainQueueIsTheLoopThreadOutsideQueueTasks) {
  EXPECT_TRUE(DispatchQueue::isMainQueue());
  auto queue = DispatchQueue::makeSerial("test.main");
  bool inTask = true;
  queue->async([&] { inTask = DispatchQueue::isMainQueue(); });
  loop().runUntilIdle();
  EXPECT_FALSE(inTask);
  bool onOtherThread = true;
  std::thread([&] { onOtherThread = DispatchQueue::isMainQueue(); }).join();
  EXPECT_FALSE(onOtherThread);
}

TEST_F(RunLoopTest, QueueDelaysThatMissTheNanosecondGridStillRun) {
  // 0.1 + 0.021 is a hair above 0.121 in binary seconds, while the loop's
  // clock stands exactly on 0.121 s.
  for (int i = 0; i < 100; ++i) loop().advance(0.001);
  auto queue = DispatchQueue::makeSerial("test.grid");
  int ran = 0;
  for (int k = 1; k <= 5; ++k) DispatchQueue::global().asyncAfter(0.021 * k, [&] { ++ran; });
  queue->asyncAfter(0.021, [&] { ++ran; });
  for (int i = 0; i < 21 * 5; ++i) loop().advance(0.001);
  EXPECT_EQ(ran, 6);
}

TEST_F(RunLoopTest, AsyncAfterAndDestroyedQueueDropsItsTasks) {
  auto queue = DispatchQueue::makeSerial("test.after");
  std::vector<std::string> order;
  queue->asyncAfter(2, [&] { order.push_back("late"); });
  queue->async([&] { order.push_back("early"); });
  loop().advance(3);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));

  bool ran = false;
  queue->asyncAfter(1, [&] { ran = true; });
  queue.reset();
  loop().advance(2);
  EXPECT_FALSE(ran);
}

// A task that throws is reported; the tasks after it still run, a serial
// queue keeps serving, and a repeating timer keeps firing.
TEST_F(RunLoopTest, FailingTaskIsReportedAndTheRestStillRuns) {
  Runtime::setReportSink([](const Runtime::Report&) {});
  Runtime::clearReports();
  auto queue = DispatchQueue::makeSerial("test.failing");
  std::vector<std::string> order;
  int ticks = 0;
  auto timer = loop().scheduleTimer(1, true, [&](Timer&) {
    if (++ticks == 1) throw std::runtime_error("tick");
  });
  loop().post([] { throw std::runtime_error("main"); });
  loop().post([&] { order.push_back("main after"); });
  queue->async([] { throw 7; });
  queue->async([&] {
    order.push_back(queue->isCurrent() ? "queue after" : "queue after, not current");
    queue->pause(1);
  });
  queue->async([&] { order.push_back("queue last"); });
  loop().runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"main after", "queue after"}));
  EXPECT_FALSE(queue->isCurrent());
  loop().advance(2);
  EXPECT_EQ(order, (std::vector<std::string>{"main after", "queue after", "queue last"}));
  EXPECT_EQ(ticks, 2);
  timer->invalidate();

  std::vector<std::string> messages;
  for (const auto& r : Runtime::reports()) messages.push_back(r.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"a main-loop task failed: main",
                                                "a task of queue \"test.failing\" failed",
                                                "a main-loop task failed: tick"}));
  Runtime::setReportSink(nullptr);
}

TEST(RunLoopRealTime, FailingTaskOnAWorkerThreadDoesNotEndTheProcess) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto& loop = RunLoop::main();
  Runtime::setReportSink([](const Runtime::Report&) {});
  Runtime::clearReports();
  auto queue = DispatchQueue::makeSerial("test.failing.thread");
  queue->async([] { throw std::runtime_error("worker"); });
  queue->async([] { RunLoop::main().post([] { RunLoop::main().quit(); }); });
  // Safety bound only; the loop quits as soon as the second task has run.
  auto guard = loop.postAfter(kHungAfter, [&] { loop.quit(); });
  loop.run();
  guard->invalidate();
  bool reported = false;
  for (const auto& r : Runtime::reports()) reported |= r.message == "a task of queue \"test.failing.thread\" failed: worker";
  EXPECT_TRUE(reported);
  queue.reset();
  Runtime::setReportSink(nullptr);
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

TEST(RunLoopRealTime, OneTurnWaitsForTheNextTaskOrGivesUp) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto& loop = RunLoop::main();
  bool ran = false;
  loop.postAfter(0.01, [&] { ran = true; });
  EXPECT_TRUE(loop.runOnce(kHungAfter));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(loop.runOnce(0.01)) << "nothing came within the wait";
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

// The loop is kept busy for five intervals; the timer then fires once and
// waits for its next due time, rather than firing the missed ones in a row.
TEST(RunLoopRealTime, RepeatingTimerThatFellBehindFiresOnce) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto& loop = RunLoop::main();
  std::vector<double> at;
  double firstSlot = 0;
  auto timer = loop.scheduleTimer(0.02, true, [&](Timer& t) {
    at.push_back(loop.now());
    if (at.size() == 1) {
      firstSlot = t.nextFireTime() - 0.02;
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(110);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    if (at.size() == 3) {
      t.invalidate();
      loop.quit();
    }
  });
  auto guard = loop.postAfter(kHungAfter, [&] { loop.quit(); });
  loop.run();
  guard->invalidate();
  ASSERT_EQ(at.size(), 3u);
  EXPECT_GE(at[1] - at[0], 0.11);
  // The late firing makes up for nothing: the next one waits for the first
  // slot after the busy wait. Firings are never early, so a loaded machine
  // cannot fail this; a made-up firing would follow the late one at once.
  EXPECT_GE(at[2], firstSlot + 0.12 - 1e-9) << "a missed firing was made up";
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

// The task drops the last reference to its own queue; the worker must not
// touch the queue afterwards (AddressSanitizer stops the test if it does).
TEST(RunLoopRealTime, QueueReleasedByItsOwnTaskIsClean) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto& loop = RunLoop::main();
  auto queue = DispatchQueue::makeSerial("test.self");
  auto holder = std::make_shared<std::shared_ptr<DispatchQueue>>(queue);
  std::weak_ptr<DispatchQueue> weak = queue;
  // The task waits until the test has let go, so that its own reset is the last.
  std::promise<void> letGo;
  std::shared_future<void> ready = letGo.get_future().share();
  queue->async([holder, ready] {
    ready.wait();
    holder->reset();
    RunLoop::main().post([] { RunLoop::main().quit(); });
  });
  queue->async([] {});
  queue.reset();
  letGo.set_value();
  auto guard = loop.postAfter(kHungAfter, [&] { loop.quit(); });
  loop.run();
  guard->invalidate();
  // The worker may still be finishing its turn after the task.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHungAfter);
  while (!weak.expired() && std::chrono::steady_clock::now() < until) loop.runFor(0.01);
  EXPECT_TRUE(weak.expired());
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

TEST(RunLoopRealTime, ReleasingAQueueWaitsForItsRunningTask) {
  // Owners free what their tasks use right after letting go of the queue, so
  // the last release from another thread must not return mid-task.
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto queue = DispatchQueue::makeSerial("test.release");
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  queue->async([&started, released, &finished] {
    started.set_value();
    // Bounded: with the fault, the test lets go only after the reset returned.
    released.wait_for(std::chrono::milliseconds(200));
    finished = true;
  });
  started.get_future().wait();
  queue.reset();
  EXPECT_TRUE(finished);
  release.set_value();
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

TEST(RunLoopRealTime, QueuesRunOnTheirOwnThreadsAndReportBack) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto& loop = RunLoop::main();
  auto queue = DispatchQueue::makeSerial("test.real");
  std::thread::id worker;
  int sum = 0;
  for (int i = 1; i <= 10; ++i) {
    queue->async([&, i] {
      worker = std::this_thread::get_id();
      RunLoop::main().post([&, i] {
        sum += i;
        if (i == 10) RunLoop::main().quit();
      });
    });
  }
  // Safety bound only; the loop quits as soon as the last result is in.
  auto guard = loop.postAfter(kHungAfter, [&] { loop.quit(); });
  loop.run();
  guard->invalidate();
  EXPECT_EQ(sum, 55);
  EXPECT_NE(worker, std::this_thread::get_id());
  queue.reset();
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

}  // namespace
}  // namespace qf::platform

namespace qf::platform {
namespace {

// A worker that took the main loop just before a test replaced it posts
// afterwards: that lands in the retired loop (never run), not in freed
// memory, and what the old loop held when it was replaced is released.
TEST(RunLoopReset, AReplacedMainLoopStaysUsableByThoseWhoHeldItAndDropsItsTasks) {
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  auto& old = RunLoop::main();
  auto held = std::make_shared<int>(1);
  old.post([held] {});
  std::weak_ptr<int> released = held;
  held.reset();
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  EXPECT_TRUE(released.expired()) << "the replaced loop's tasks are dropped";

  bool ran = false;
  std::thread late([&old, &ran] { old.post([&ran] { ran = true; }); });
  late.join();
  RunLoop::main().runUntilIdle();
  EXPECT_FALSE(ran) << "a late post reaches no loop that runs";
  EXPECT_EQ(old.pendingCount(), 1u);
}

}  // namespace
}  // namespace qf::platform
