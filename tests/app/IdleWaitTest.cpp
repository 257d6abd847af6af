#include "app/IdleWait.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/web/WKNavigationDelegate.h"
#include "platform/web/WKWebView.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/RawPeer.h"
#include "tests/support/net/ScopedTransportTimeout.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::app {
namespace {

double processorSeconds() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// How often the calling thread went to sleep of its own accord.
long sleepsOfThisThread() {
  rusage used{};
  ::getrusage(RUSAGE_THREAD, &used);
  return used.ru_nvcsw;
}

struct LoadFailures : uikit::WKNavigationDelegate {
  void didFailProvisionalNavigation(uikit::WKWebView&, const platform::HttpError& e) override { codes.push_back(e.code); }
  void didFailNavigation(uikit::WKWebView&, const platform::HttpError& e) override { codes.push_back(e.code); }
  std::vector<int> codes;
};

// Work that never lets the loop be idle: a task that posts itself again,
// until it has used `until` of the process's processor time.
struct EndlessWork : std::enable_shared_from_this<EndlessWork> {
  double until = 0;
  bool endedByItself = false;
  void turn() {
    if (processorSeconds() >= until) {
      endedByItself = true;
      return;
    }
    platform::RunLoop::main().post([self = shared_from_this()] { self->turn(); });
  }
};

class IdleWaitTest : public qf::testing::RuntimeFixture {
 protected:
  void TearDown() override {
    IdleWait::setProcessorLimit(IdleWait::kDefaultProcessorLimit);
    platform::AppSettings::setShared(platform::AppSettings());
    RuntimeFixture::TearDown();
  }
};

// A page whose server accepts and never answers: `idle` sleeps until the
// load's time-out ends it (the test gives it a short one), then ends with
// the load failed as timed out. Its processor bound is held low, so a wait
// that looked again and again would use it up.
TEST_F(IdleWaitTest, APageWhoseServerNeverAnswersEndsAtItsTimeOutWhileIdleSleeps) {
  IdleWait::setProcessorLimit(0.5);
  auto server = qf::testing::LoopbackServer::http();
  server->hold();
  auto failures = std::make_shared<LoadFailures>();
  auto web = std::make_shared<uikit::WKWebView>();
  web->setNavigationDelegate(failures);
  platform::HttpRequest request;
  request.url = server->baseUrl() + "/never";
  request.timeout = 2;
  web->loadRequest(request);

  std::ostringstream out;
  std::ostringstream err;
  std::istringstream script("idle\n");
  const long sleepsBefore = sleepsOfThisThread();
  EXPECT_EQ(ScriptRunner(out, err).run(script), 0) << err.str();
  const long sleeps = sleepsOfThisThread() - sleepsBefore;
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(failures->codes, std::vector<int>{platform::kHttpErrorTimedOut});
  EXPECT_EQ(platform::HttpTransport::shared().inFlight(), 0u);
  // It slept until there was work: a look every few milliseconds would
  // have gone to sleep hundreds of times in those two seconds.
  EXPECT_LT(sleeps, 60);
  server->release();
}

// A transfer that nothing bounds cannot hold a script for ever: once
// nothing has arrived for the setting's time, `idle` gives up, naming the
// address it waited for without its query.
TEST_F(IdleWaitTest, ATransferThatNeverEndsIsGivenUpOnceNothingArrivedForTheQuietLimit) {
  auto server = qf::testing::LoopbackServer::http();
  server->hold();
  platform::AppSettings settings;
  settings.idleQuietLimit = std::chrono::seconds(1);
  platform::AppSettings::setShared(settings);
  qf::testing::ScopedTransportTimeout unbounded(3600);
  platform::HttpRequest request;
  request.url = server->baseUrl() + "/never?token=secret";
  auto task = platform::HttpTransport::shared().send(request, [](const platform::HttpOutcome&) {});
  EXPECT_EQ(IdleWait::run(),
            "still busy after 1 s with nothing arriving or going out, waiting for " + server->baseUrl() + "/never");
  task->cancel();
  platform::RunLoop::main().runUntilIdle();
  server->release();
}

// A byte going out is the transfer moving as much as one coming in: an
// upload a peer reads a little at a time keeps `idle` waiting well past
// the quiet limit, until its reply comes.
TEST_F(IdleWaitTest, AnUploadThatKeepsGoingOutIsWaitedForPastTheQuietLimit) {
  // 48 KiB at 5 KiB a second: ten seconds, a little going out every fifth
  // of a second.
  qf::testing::RawPeer reader("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                              qf::testing::RawPeer::SlowRead{1024, std::chrono::milliseconds(200)});
  platform::AppSettings settings;
  settings.idleQuietLimit = std::chrono::seconds(3);
  platform::AppSettings::setShared(settings);
  platform::HttpRequest request;
  request.url = reader.url();
  request.method = "POST";
  request.bodyKind = platform::HttpRequest::BodyKind::Bytes;
  request.bytes.assign(48 * 1024, 'u');
  auto outcome = std::make_shared<std::optional<platform::HttpOutcome>>();
  auto task = platform::HttpTransport::shared().send(request, [outcome](const platform::HttpOutcome& o) { *outcome = o; });
  EXPECT_EQ(IdleWait::run(), std::nullopt);
  task->cancel();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(outcome->has_value());
  EXPECT_TRUE((*outcome)->ok()) << (*outcome)->error->description;
  EXPECT_GE(reader.bytesRead(), request.bytes.size());
}

// However the transfers move, the whole wait has a bound: a server that
// sends a byte every second for ever is given up once the setting's time
// has passed, naming the address.
TEST_F(IdleWaitTest, ATransferThatTricklesForEverIsGivenUpAtTheWholeWaitsLimit) {
  // Thirty bytes, one a second: far past the limit, never near the quiet one.
  qf::testing::RawPeer trickle("HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\n" + std::string(30, 't'),
                               std::chrono::milliseconds(1000));
  platform::AppSettings settings;
  settings.idleQuietLimit = std::chrono::seconds(5);
  settings.idleLimit = std::chrono::seconds(8);
  platform::AppSettings::setShared(settings);
  platform::HttpRequest request;
  request.url = trickle.url("/slow?token=secret");
  auto task = platform::HttpTransport::shared().send(request, [](const platform::HttpOutcome&) {});
  EXPECT_EQ(IdleWait::run(), "still busy after 8 s, waiting for " + trickle.url("/slow"));
  task->cancel();
  platform::RunLoop::main().runUntilIdle();
}

// The bound on the client's processor time stops a client wedged in work
// that never ends, even work that never lets the loop be idle.
TEST_F(IdleWaitTest, AClientWedgedInEndlessWorkIsStoppedByItsProcessorTime) {
  IdleWait::setProcessorLimit(0.2);
  auto work = std::make_shared<EndlessWork>();
  // Far past the bound: a wait that never gave up would end with it.
  work->until = processorSeconds() + 3;
  work->turn();
  EXPECT_EQ(IdleWait::run(), "still busy after 0.2 s of the client's processor time");
  EXPECT_FALSE(work->endedByItself);
}

}  // namespace
}  // namespace qf::app
