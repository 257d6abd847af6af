#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/runtime/IoSource.h"
#include "platform/runtime/RunLoop.h"

namespace qf::platform {
namespace {

// The outside world as a pipe: a byte written to it is a peer's reply. The
// source reads it on the loop's thread and posts a task, as a transport posts
// its completion; it can also ask for a turn of its own after a real delay.
class PipeSource : public IoSource {
 public:
  PipeSource() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_ = fds[0];
    write_ = fds[1];
  }
  ~PipeSource() override {
    ::close(read_);
    ::close(write_);
  }

  void send(char c) { ASSERT_EQ(::write(write_, &c, 1), 1); }
  void expectReply() { ++expected_; }
  void dueIn(std::chrono::milliseconds delay) { due_ = std::chrono::steady_clock::now() + delay; }

  int64_t prepareWait(std::vector<pollfd>& fds) override {
    fds.push_back({read_, POLLIN, 0});
    if (!due_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*due_ - std::chrono::steady_clock::now());
    return std::max<int64_t>(left.count(), 0);
  }
  bool dispatch(std::span<const pollfd> fds) override {
    bool any = false;
    if (fds.size() == 1 && (fds[0].revents & POLLIN)) {
      char c = 0;
      EXPECT_EQ(::read(read_, &c, 1), 1);
      --expected_;
      RunLoop::main().post([this, c] { received.push_back(c); });
      any = true;
    }
    if (due_ && *due_ <= std::chrono::steady_clock::now()) {
      due_.reset();
      ++timeouts;
      any = true;
    }
    return any;
  }
  bool busy() const override { return expected_ > 0; }

  std::string received;
  int timeouts = 0;

 private:
  int read_ = -1;
  int write_ = -1;
  int expected_ = 0;
  std::optional<std::chrono::steady_clock::time_point> due_;
};

class RunLoopIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::resetMain(RunLoop::Mode::Virtual);
    RunLoop::main().addIoSource(source);
  }
  std::shared_ptr<PipeSource> source = std::make_shared<PipeSource>();
};

TEST_F(RunLoopIoTest, ReadyDescriptorsReachTheirSourceOnTheLoopsOwnTurns) {
  auto& loop = RunLoop::main();
  loop.runUntilIdle();
  EXPECT_EQ(source->received, "");

  // A look at the descriptors runs no task: the reply waits in the queue.
  source->send('a');
  EXPECT_TRUE(loop.waitForIo(5));
  EXPECT_EQ(source->received, "");
  loop.runUntilIdle();
  EXPECT_EQ(source->received, "a");

  // runUntilIdle both reads and runs what the read posted.
  source->send('b');
  loop.runUntilIdle();
  EXPECT_EQ(source->received, "ab");

  // Nothing ready: a bounded wait gives up without moving the clock.
  const double before = loop.now();
  EXPECT_FALSE(loop.waitForIo(0.01));
  EXPECT_EQ(loop.now(), before);
}

TEST_F(RunLoopIoTest, ASourcesTimeOutRunsOnTheRealClockOfAVirtualLoop) {
  auto& loop = RunLoop::main();
  source->dueIn(std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  // The bound only ends a hung test: a loaded machine is slow.
  while (source->timeouts == 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) loop.waitForIo(1);
  EXPECT_EQ(source->timeouts, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  EXPECT_EQ(loop.now(), 0);
}

TEST_F(RunLoopIoTest, TransfersGoOnWhileTheVirtualClockJumps) {
  auto& loop = RunLoop::main();
  int ticks = 0;
  auto timer = loop.scheduleTimer(1, true, [&](Timer& t) {
    if (++ticks == 1) source->send('x');
    if (!source->received.empty()) t.invalidate();
  });
  loop.advance(3600);
  // The reply was read between two ticks, so the polling stopped early.
  EXPECT_EQ(source->received, "x");
  EXPECT_LT(ticks, 3600);
}

TEST_F(RunLoopIoTest, AVirtualSynchronousWaitWaitsForABusySourceAndOnlyForIt) {
  auto& loop = RunLoop::main();
  EXPECT_FALSE(loop.runOnce()) << "an idle source cannot end the wait";

  source->expectReply();
  std::thread peer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source->send('r');
  });
  EXPECT_TRUE(loop.runOnce(120));
  peer.join();
  EXPECT_EQ(source->received, "r");
}

TEST(RunLoopIoRealTime, APostFromAnotherThreadWakesALoopAsleepOnItsDescriptors) {
  RunLoop::resetMain(RunLoop::Mode::RealTime);
  auto source = std::make_shared<PipeSource>();
  RunLoop::main().addIoSource(source);
  std::atomic<bool> ran{false};
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunLoop::main().post([&] {
      ran = true;
      RunLoop::main().quit();
    });
  });
  // Asleep with nothing due but this guard, the loop reaches it only if the
  // post did not wake it; it is minutes away, out of reach of a slow wake.
  bool guardEnded = false;
  auto guard = RunLoop::main().postAfter(120, [&] {
    guardEnded = true;
    RunLoop::main().quit();
  });
  RunLoop::main().run();
  other.join();
  EXPECT_TRUE(ran.load());
  EXPECT_FALSE(guardEnded) << "the post did not wake the loop";
  guard->invalidate();
  RunLoop::resetMain(RunLoop::Mode::Virtual);
}

TEST(RunLoopIoReset, AReplacedMainLoopHandsItsSourcesOnAndForgetsOnesThatAreGone) {
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  auto kept = std::make_shared<PipeSource>();
  auto dropped = std::make_shared<PipeSource>();
  RunLoop::main().addIoSource(kept);
  RunLoop::main().addIoSource(dropped);
  dropped.reset();
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  kept->send('k');
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(kept->received, "k");
}

}  // namespace
}  // namespace qf::platform
