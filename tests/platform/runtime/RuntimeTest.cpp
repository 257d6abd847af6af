#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

using RuntimeTest = testing::RuntimeFixture;

TEST_F(RuntimeTest, RestartDropsPendingWorkButTheWallClockGoesOn) {
  int fired = 0;
  RunLoop::main().postAfter(5, [&] { ++fired; });
  advance(2);
  double wallBefore = RunLoop::main().wallSeconds();

  restart();
  EXPECT_DOUBLE_EQ(RunLoop::main().wallSeconds(), wallBefore);
  EXPECT_EQ(RunLoop::main().mode(), RunLoop::Mode::Virtual);
  advance(10);
  EXPECT_EQ(fired, 0);
  EXPECT_DOUBLE_EQ(RunLoop::main().wallSeconds(), wallBefore + 10);
}

// The shared background queue lives on across a restart, but what the
// previous process queued on it does not run in the next one.
TEST_F(RuntimeTest, RestartDropsWorkQueuedOnTheSharedQueue) {
  auto stale = std::make_shared<int>(0);
  std::weak_ptr<int> watch = stale;
  DispatchQueue::global().asyncAfter(5, [stale] { ++*stale; });
  DispatchQueue::global().async([stale] { *stale += 100; });
  stale.reset();
  restart();
  EXPECT_TRUE(watch.expired());  // the dropped tasks released what they held

  int fresh = 0;
  bool onQueue = false;
  DispatchQueue::global().async([&] {
    onQueue = DispatchQueue::global().isCurrent();
    ++fresh;
  });
  advance(10);
  EXPECT_EQ(fresh, 1);
  EXPECT_TRUE(onQueue);
}

TEST_F(RuntimeTest, RestartHooksRebuildHigherLayersOnce) {
  int rebuilt = 0;
  Runtime::addRestartHook("test.singleton", [&] { ++rebuilt; });
  Runtime::addRestartHook("test.singleton", [&] { rebuilt += 10; });  // replaces
  restart();
  EXPECT_EQ(rebuilt, 10);
  Runtime::removeRestartHook("test.singleton");
  restart();
  EXPECT_EQ(rebuilt, 10);
}

TEST_F(RuntimeTest, ThePreviousProcessNoLongerWritesState) {
  auto& old = UserDefaults::standard();
  old.setString("k", "before");
  restart();
  old.setString("k", "from the dead");  // a stale reference: kept valid, writes nothing
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "before");
  restart();
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "before");
}

TEST_F(RuntimeTest, ReportsGoToTheSinkAndAreKept) {
  std::vector<std::string> seen;
  Runtime::setReportSink([&](const Runtime::Report& r) { seen.push_back(r.message); });
  Runtime::report(Runtime::Severity::Warning, "disk full");
  Runtime::setReportSink({});
  EXPECT_EQ(seen, std::vector<std::string>{"disk full"});
  EXPECT_TRUE(hasReport("disk full"));
}


// Two processes on one sandbox would lose each other's secure items: the
// second stops before it touches anything.
TEST_F(RuntimeTest, SecondProcessOnOneSandboxStopsWithAMessage) {
  // Another process's lock, taken as that process would.
  int other = ::open((sandboxRoot() / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  auto refused = Runtime::lockSandbox(sandboxRoot());
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("another process is using the sandbox"), std::string::npos);
  auto listing = [&] {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::recursive_directory_iterator(sandboxRoot())) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  auto before = listing();
  auto root = sandboxRoot();
  EXPECT_EXIT(
      {
        Runtime::StartOptions options;
        options.sandboxRoot = root;
        options.mainLoop = RunLoop::Mode::Virtual;
        Runtime::start(options);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "another process is using the sandbox .*only one may run on it at a time");
  EXPECT_EQ(listing(), before);

  // Once the other process is gone, the sandbox is free; taking it twice
  // keeps the lock already held.
  ::close(other);
  EXPECT_EQ(Runtime::lockSandbox(sandboxRoot()), std::nullopt);
  EXPECT_EQ(Runtime::lockSandbox(sandboxRoot()), std::nullopt);
}

}  // namespace
}  // namespace qf::platform
