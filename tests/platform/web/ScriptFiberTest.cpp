/*
 * Drives a fiber from the thread that owns it and checks where control goes at each switch.
 * resume() runs the body until it suspends, ends or throws, and reports whether the body has
 * ended; suspend() hands control back to whoever resumed it, which may be another fiber. Most
 * bodies need their own fiber to suspend, so they reach it through a variable filled in after
 * construction and before the first resume. The later tests put load on the fiber's stack itself:
 * unwound frames, overflow, and a process exit with a run still suspended.
 */
#include "platform/web/ScriptFiber.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf::uikit {
namespace {

using Log = std::vector<std::string>;

TEST(ScriptFiberTest, ABodyRunsInStepsBetweenItsSuspensionsAndOnlyOnce) {
  Log log;
  ScriptFiber* fiber = nullptr;
  ScriptFiber own([&] {
    log.push_back(ScriptFiber::current() == fiber ? "first, inside" : "first, not inside");
    // This runs while the body is already current, so resume() must refuse and return false
    // without disturbing the run; the suspend after it still works.
    EXPECT_FALSE(fiber->resume()) << "a body cannot resume itself";
    fiber->suspend();
    log.push_back("second");
    fiber->suspend();
    log.push_back("third");
  });
  fiber = &own;
  ASSERT_TRUE(own.valid());
  own.suspend();
  EXPECT_TRUE(log.empty()) << "suspending a fiber that does not run does nothing";

  // Two suspensions give two resumes that return false, each stopping just after its own log
  // entry; the third resume runs to the end and returns true.
  for (const char* step : {"first, inside", "second"}) {
    EXPECT_FALSE(own.resume());
    EXPECT_FALSE(own.finished());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), step);
    EXPECT_EQ(ScriptFiber::current(), nullptr) << "back on the thread's own stack after " << step;
  }
  EXPECT_TRUE(own.resume());
  EXPECT_TRUE(own.finished());
  EXPECT_TRUE(own.resume()) << "an ended body does not run again";
  EXPECT_EQ(log, (Log{"first, inside", "second", "third"}));
}

TEST(ScriptFiberTest, NestedRunsGoBackToTheFiberThatResumedThem) {
  Log log;
  std::unique_ptr<ScriptFiber> inner;
  std::unique_ptr<ScriptFiber> outer;
  inner = std::make_unique<ScriptFiber>([&] {
    log.push_back("inner 1");
    EXPECT_EQ(ScriptFiber::current(), inner.get());
    inner->suspend();
    log.push_back("inner 2");
  });
  outer = std::make_unique<ScriptFiber>([&] {
    log.push_back("outer 1");
    // The inner fiber is resumed from within the outer body, so its suspension must return to this
    // line and not to the thread. It stays suspended while the outer one also waits.
    EXPECT_FALSE(inner->resume());
    EXPECT_EQ(ScriptFiber::current(), outer.get()) << "the inner run's suspension came back here";
    outer->suspend();
    log.push_back("outer 2");
    EXPECT_TRUE(inner->resume());
    EXPECT_EQ(ScriptFiber::current(), outer.get());
    log.push_back("outer 3");
  });
  EXPECT_FALSE(outer->resume());
  EXPECT_EQ(ScriptFiber::current(), nullptr);
  log.push_back("thread");
  EXPECT_TRUE(outer->resume());
  EXPECT_EQ(ScriptFiber::current(), nullptr);
  EXPECT_EQ(log, (Log{"outer 1", "inner 1", "thread", "outer 2", "inner 2", "outer 3"}));
}

TEST(ScriptFiberTest, AnExceptionLeavingTheBodyEndsItAndComesOutOfItsResumeOnce) {
  ScriptFiber* fiber = nullptr;
  ScriptFiber own([&] {
    fiber->suspend();
    throw std::runtime_error("the host call failed");
  });
  fiber = &own;
  EXPECT_FALSE(own.resume());
  try {
    // The body stopped before its throw, so this second resume carries the exception to the
    // caller. Reaching the next line means that it was swallowed.
    own.resume();
    ADD_FAILURE() << "the body's exception did not come out of resume()";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the host call failed");
  }
  EXPECT_TRUE(own.finished());
  EXPECT_EQ(ScriptFiber::current(), nullptr);
  EXPECT_TRUE(own.resume()) << "the exception is delivered once";

  // From a nested run it reaches the body that resumed it, which goes on.
  std::string caught;
  ScriptFiber inner([] { throw std::logic_error("inner"); });
  ScriptFiber outer([&] {
    try {
      inner.resume();
    } catch (const std::logic_error& e) {
      caught = e.what();
    }
  });
  EXPECT_TRUE(outer.resume());
  EXPECT_EQ(caught, "inner");
  EXPECT_TRUE(inner.finished());
}

// Big locals give each frame the address sanitizer's red zones; a throw
// from the deepest leaves them marked unless the sanitizer knows the
// fiber's stack (its switches are annotated) and clears them.
[[gnu::noinline]] void throwFrom(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) throw std::runtime_error("deep");
  throwFrom(depth - 1);
  // Work after the recursive call keeps it from becoming a tail call, so each depth holds a frame
  // of its own.
  frame[1] = frame[0];
}

[[gnu::noinline]] int fillFrames(int depth) {
  char frame[2048];
  std::memset(frame, depth, sizeof frame);
  const int below = depth == 0 ? 0 : fillFrames(depth - 1);
  // Each frame adds its own depth, read from the last byte it filled, so damaged bytes change the
  // sum: for depth 60 it is 60 + 59 + ... + 0 = 1830.
  return below + frame[sizeof frame - 1];
}

TEST(ScriptFiberTest, UnwoundFramesLeaveTheFiberStackUsableAcrossSwitches) {
  int filled = 0;
  ScriptFiber* fiber = nullptr;
  ScriptFiber own([&] {
    for (int round = 0; round < 3; ++round) {
      try {
        // Leaves 201 frames to unwind, with at least 201 * 512 = 102912 bytes of arrays; the 61
        // frames filled later take 61 * 2048 = 124928 bytes, enough to cover that region.
        throwFrom(200);
      } catch (const std::runtime_error&) {
      }
      fiber->suspend();
      // The region the unwound frames held, written whole by new frames.
      filled = fillFrames(60);
    }
  });
  fiber = &own;
  while (!own.resume()) fillFrames(10);
  EXPECT_EQ(filled, 60 * 61 / 2);
}

// Far deeper than any stack of ours could go.
volatile int gDeepest = 1 << 30;

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  // The limit is volatile, so the compiler cannot tell that the recursion goes too deep; the stack
  // runs out long before it is reached.
  if (depth >= gDeepest) return frame[0];
  return recurse(depth + 1) + frame[0];
}

TEST(ScriptFiberDeathTest, ARunPastItsStackEndsTheProcessNamingTheFibersOverflow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ScriptFiber fiber([] { recurse(0); });
        fiber.resume();
      },
      "fiber overflowed its stack \\(" + std::to_string(ScriptFiber::kStackBytes >> 20) + " MiB\\)");
}

// Holds what it made on the fiber's stack only, then waits.
[[gnu::noinline]] void holdAndWait(ScriptFiber& fiber) {
  std::vector<std::unique_ptr<std::string>> held;
  // At 1000 characters each string needs heap memory, which only pointers on the suspended stack
  // lead to.
  for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<std::string>(1000, static_cast<char>('a' + i)));
  fiber.suspend();
}

TEST(ScriptFiberDeathTest, AProcessThatEndsWhileARunWaitsReportsNoLeak) {
  // In the sanitizer build the leak checker runs at exit and fails the exit
  // status on any report.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit does not unwind the waiting body, so its strings are still allocated at exit. The
  // static pointer keeps the fiber reachable, and exit code 0 also requires that the body has not
  // finished.
  EXPECT_EXIT(
      {
        ScriptFiber* self = nullptr;
        auto fiber = std::make_unique<ScriptFiber>([&] { holdAndWait(*self); });
        self = fiber.get();
        fiber->resume();
        static ScriptFiber* kept = nullptr;
        kept = fiber.release();
        std::exit(kept->finished() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qf::uikit
