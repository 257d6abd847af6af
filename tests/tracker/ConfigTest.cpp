/*
 * Checks how the tracker fetches its collector configuration, how often it polls for it, and how
 * network changes set off a fetch. A loopback HTTP server plays the collector: a case sets the
 * reply with answer(), lets Config query it, and then reads the static values, the log or the
 * request count. The polling case drives time through a manual clock, while the monitor cases feed
 * in reachability by hand and use latches, held replies and pumping to line up with the fetch
 * thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <limits>
#include <regex>
#include <stop_token>
#include <thread>

#include "platform/net/Reachability.h"
#include "platform/runtime/RunLoop.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/tracker/RecordTestUtil.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/ConUtil.h"
#include "tracker/ConUtilMonitor.h"
#include "tracker/Config.h"
#include "tracker/KitUtil.h"
#include "tracker/PollClock.h"

namespace qf::tracker::testing {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::Reply;

// Config keeps its values in static members, so the fixture resets them on both sides of a case;
// otherwise one case's reply would show up in the next.
class ConfigTest : public TrackerFixture {
 protected:
  void SetUp() override {
    TrackerFixture::SetUp();
    server_ = LoopbackServer::http();
    platform::AppSettings settings = platform::AppSettings::shared();
    settings.collectorConfigUrl = server_->baseUrl() + "/olvan_home/config/query";
    // Far out of reach: only the case about the time-out meets it.
    settings.collectorConfigTimeout = 120;
    // The settings are a changed copy, so they take effect for Config only once they are stored
    // here.
    setSettings(settings);
    Config::reset();
    Config::setImei(getAuid());
  }
  void TearDown() override {
    // A case may end with the server still holding a request, as the time-out case does, so it is
    // released before it is destroyed.
    server_->release();
    server_.reset();
    Config::reset();
    TrackerFixture::TearDown();
  }
  // Sets the reply for the queries that follow; a later call in the same case replaces it. The
  // content type stays JSON even for bodies that are not, so the body alone decides how it is
  // parsed.
  void answer(std::string body, int status = 200) {
    server_->route("/olvan_home/config/query", Reply::text(std::move(body), "application/json", status));
  }
  // Writes the values past the parser. Cases plant numbers no reply of theirs contains, so that a
  // value that was kept can be told from one that was set again.
  static void setValues(int32_t interval, int32_t ext) {
    Config::interval.store(interval);
    Config::ext.store(ext);
  }

  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(ConfigTest, QueryCarriesTheDeviceId) {
  answer(R"({"res":{}})");
  Config::getInfo();
  auto request = server_->lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->path, "/olvan_home/config/query");
  // The device id set in SetUp has to arrive as exactly 32 upper-case hex digits, with no other
  // parameter beside it.
  EXPECT_TRUE(std::regex_match(request->target, std::regex("/olvan_home/config/query\\?imei=[0-9A-F]{32}")))
      << request->target;
}

// Runs one reply per row against planted values of 7 and 5. A row that expects 7 and 5 says the
// reply was rejected and changed nothing; a row that expects 0 says the reply was accepted but the
// value was missing or unusable.
TEST_F(ConfigTest, Replies) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    std::string body;
    int status;
    int32_t interval;
    int32_t ext;
    std::string logLine;  // "" when the case logs nothing
  };
  // Numbers may come as JSON numbers or as strings. Fractions are cut towards zero ("-5.9" gives
  // -5), values beyond 32 bits are clamped (1e12 gives 2147483647, -1e12 gives -2147483648), and
  // text, objects or arrays give 0. The HTTP status does not matter: the body sent with 500 is
  // still taken.
  const Case cases[] = {
      {"string and number", R"({"res":{"value":{"sync":{"interval":"30"},"ext":1}}})", 200, 30, 1,
       "Config::getInfo interval:30"},
      {"empty res", R"({"res":{}})", 200, 0, 0, "Config::getInfo ext:0"},
      {"not JSON", "<html>", 200, 7, 5, "parse cofig info error!"},
      {"nested past the reply limit", std::string(600, '[') + std::string(600, ']'), 200, 7, 5,
       "parse cofig info error!"},
      {"JSON array", "[1,2]", 200, 7, 5, ""},
      {"JSON fragment", "42", 200, 7, 5, ""},
      {"no res", R"({"value":{"ext":1}})", 200, 7, 5, "get dic res value error!"},
      {"invalid UTF-8", "{\"res\":{\"value\":{\"ext\":\"\xff\"}}}", 200, 7, 5, ""},
      {"not a number, too large", R"({"res":{"value":{"sync":{"interval":"abc"},"ext":1e12}}})", 200, 0, kMax,
       "Config::getInfo ext:2147483647"},
      {"too small, fraction string", R"({"res":{"value":{"sync":{"interval":-1e12},"ext":"-5.9"}}})", 200, kMin,
       -5, "Config::getInfo ext:-5"},
      {"huge integer and string", R"({"res":{"value":{"sync":{"interval":18446744073709551615},"ext":"9e99"}}})",
       200, kMax, kMax, "Config::getInfo interval:2147483647"},
      {"objects count as missing", R"({"res":{"value":{"sync":{"interval":{}},"ext":[3]}}})", 200, 0, 0,
       "Config::getInfo interval:0"},
      {"error status with a body", R"({"res":{"value":{"ext":3}}})", 500, 0, 3, "Config::getInfo ext:3"},
  };
  for (const auto& c : cases) {
    // Config remembers its last reply, so each row starts from a reset and then gets its device id
    // again.
    Config::reset();
    Config::setImei(getAuid());
    setValues(7, 5);
    answer(c.body, c.status);
    // The log grows over the rows; a row that expects silence looks only at the lines added from
    // here on.
    const size_t before = logLines().size();
    Config::getInfo();
    EXPECT_EQ(Config::interval.load(), c.interval) << c.name;
    EXPECT_EQ(Config::ext.load(), c.ext) << c.name;
    const auto lines = logLines();
    if (c.logLine.empty()) {
      for (size_t i = before; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("Config::getInfo"), std::string::npos) << c.name << ": " << lines[i];
        EXPECT_EQ(lines[i].find("error"), std::string::npos) << c.name << ": " << lines[i];
      }
    } else {
      EXPECT_TRUE(logged(c.logLine)) << c.name;
    }
  }
}

TEST_F(ConfigTest, SameReplyAgainChangesNothing) {
  answer(R"({"res":{"value":{"sync":{"interval":"30"},"ext":1}}})");
  Config::getInfo();
  ASSERT_EQ(Config::ext.load(), 1);
  // Had the same reply been applied again, these would return to 30 and 1.
  setValues(9, 9);
  const size_t lines = logLines().size();
  Config::getInfo();
  EXPECT_EQ(Config::interval.load(), 9);
  EXPECT_EQ(Config::ext.load(), 9);
  EXPECT_EQ(logLines().size(), lines);

  // A bad reply is remembered too: the same text is not parsed again.
  answer("oops");
  Config::getInfo();
  Config::getInfo();
  // Two fetches of the bad text leave one error line, which shows the second was skipped.
  EXPECT_EQ(countLogged("parse cofig info error!"), 1u);
}

TEST_F(ConfigTest, NoAnswerWithinTheTimeOutKeepsTheValues) {
  // The held server never answers, so only the time-out ends the query.
  platform::AppSettings settings = platform::AppSettings::shared();
  // Replaces the 120 seconds from SetUp, so that getInfo() gives up after half a second.
  settings.collectorConfigTimeout = 0.5;
  setSettings(settings);
  setValues(7, 5);
  // Taken as an answer, this body would set both values to 0, so finding 7 and 5 afterwards proves
  // that it was not applied.
  answer(R"({"res":{}})");
  server_->hold();
  Config::getInfo();
  EXPECT_EQ(Config::interval.load(), 7);
  EXPECT_EQ(Config::ext.load(), 5);
  bool sawConnectLine = false;
  for (const auto& line : logLines()) {
    // rfind with position 0 is a prefix test: only lines that begin with "connect:" are looked at.
    if (line.rfind("connect:", 0) != 0) continue;
    sawConnectLine = true;
    // The failed address is logged without its query, which keeps the device id out of the log: "
    // err:" follows the path directly.
    EXPECT_EQ(line.find("imei"), std::string::npos) << line;
    EXPECT_NE(line.find("/olvan_home/config/query err:"), std::string::npos) << line;
  }
  EXPECT_TRUE(sawConnectLine);
}

// Walks the poll thread through four pauses. waitForWaits(n) returns once the thread has entered
// its nth pause, so the checks after it see the finished fetch before that pause and do not race
// with it.
TEST_F(ConfigTest, PollThreadFollowsTheInterval) {
  auto clock = std::make_shared<ManualPollClock>();
  answer(R"({"res":{"value":{"sync":{"interval":"30"},"ext":4}}})");
  Config config(clock);
  config.startPoll();
  config.startPoll();  // one thread only
  ASSERT_TRUE(clock->waitForWaits(1));
  // The thread pauses before its first fetch, so starting the poll sends nothing yet.
  EXPECT_EQ(clock->waits().at(0), 3600);
  // One second short of the pause must not set off a query; the single second below completes it.
  clock->advance(3599);
  EXPECT_EQ(server_->requestCount(), 0u);
  clock->advance(1);
  // The next pause begins once the fetch is done, with the interval it read.
  ASSERT_TRUE(clock->waitForWaits(2));
  EXPECT_EQ(server_->requestCount(), 1u);
  EXPECT_EQ(Config::ext.load(), 4);
  // The interval is in minutes: 30 * 60 = 1800 seconds.
  EXPECT_EQ(clock->waits().at(1), 1800);

  answer(R"({"res":{}})");
  clock->advance(1800);
  ASSERT_TRUE(clock->waitForWaits(3));
  EXPECT_EQ(Config::interval.load(), 0);
  EXPECT_EQ(clock->waits().at(2), 60) << "interval 0 still pauses a minute";
  clock->advance(60);
  ASSERT_TRUE(clock->waitForWaits(4));
  // One query for each pause that ran out: 3600, 1800 and 60 seconds.
  EXPECT_EQ(server_->requestCount(), 3u);
  EXPECT_EQ(clock->waits().at(3), 60);

  // Stopping wakes the pause at once; no more time has to pass.
  config.stopPoll();
  EXPECT_FALSE(config.polling());
  EXPECT_TRUE(logged("config deinit"));
  // Still three: the pause cut short by the stop did not lead to a last fetch.
  EXPECT_EQ(server_->requestCount(), 3u);
}

// The app's own clock with the longest interval a reply can set (clamped
// minutes): the pause lasts until the stop instead of ending at once, which
// would make the poll fetch without pause.
TEST_F(ConfigTest, SteadyClockHoldsTheLongestIntervalUntilStopped) {
  auto clock = PollClock::steady();
  // 2147483647 * 60 is 128849018820 seconds, too large for 32 bits, so the factor is widened
  // before the multiplication.
  const int64_t longest = int64_t{std::numeric_limits<int32_t>::max()} * 60;
  std::stop_source stopped;
  stopped.request_stop();
  // waitFor() returns false when it was stopped and true when the time ran out. A token already
  // stopped must end even this wait at once.
  EXPECT_FALSE(clock->waitFor(longest, stopped.get_token()));

  std::stop_source source;
  std::latch started(1);
  // -1 stands for a wait that has not returned, apart from 0 for stopped and 1 for run out.
  std::atomic<int> result{-1};
  std::thread waiter([&] {
    started.count_down();
    result = clock->waitFor(longest, source.get_token()) ? 1 : 0;
  });
  // Makes sure the thread is running before the stop is requested; whether it is already inside
  // waitFor() by then makes no difference to the expected result.
  started.wait();
  source.request_stop();
  waiter.join();
  EXPECT_EQ(result.load(), 0) << "the pause ended before the stop";
}

TEST_F(ConfigTest, NetworkStatus) {
  ConUtil status;
  // 0 is also the status for a cellular connection, as the steps below show, so it does not by
  // itself mean that monitoring is off.
  EXPECT_EQ(status.nwStatus(), 0) << "before monitoring starts";

  platform::Reachability reachability;
  reachability.setStatus(platform::ReachabilityStatus::NotReachable);
  // Atomic because the fetch callback counts on another thread.
  std::atomic<int> fetches{0};
  int resends = 0;
  {
    ConUtilMonitor monitor(status, reachability, [&] { ++fetches; }, [&] { ++resends; });
    monitor.setNotify();
    // setNotify() takes over the present status at once, without waiting for a change; being
    // unreachable, it starts no fetch.
    EXPECT_EQ(status.nwStatus(), -1);
    EXPECT_TRUE(logged("access not reachable"));

    struct Step {
      platform::ReachabilityStatus reach;
      int32_t status;
      const char* line;
      int fetchesAfter;
    };
    // The counts are running totals: Wi-Fi and cellular each add one fetch and one resend, while
    // the two states without a connection add none.
    const Step steps[] = {
        {platform::ReachabilityStatus::ReachableViaWiFi, 1, "wifi connected", 1},
        {platform::ReachabilityStatus::NotReachable, -1, "access not reachable", 1},
        {platform::ReachabilityStatus::ReachableViaWWAN, 0, "wwan connected", 2},
        {platform::ReachabilityStatus::NotDetermined, -1, "unknow network status", 2},
    };
    for (const auto& s : steps) {
      reachability.setStatus(s.reach);
      drain();
      EXPECT_EQ(status.nwStatus(), s.status) << s.line;
      EXPECT_TRUE(logged(s.line)) << s.line;
      // The fetch runs on its own thread; the steps without one add none.
      EXPECT_TRUE(qf::testing::pumpUntil([&] { return fetches.load() == s.fetchesAfter; })) << s.line;
      EXPECT_EQ(resends, s.fetchesAfter) << s.line;
    }

    reachability.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    drain();
    // Lets the third fetch be counted before the monitor goes out of scope, so that the check
    // after the block can show that nothing was added.
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return fetches.load() == 3; }));
  }
  drain();
  EXPECT_EQ(fetches.load(), 3);
  reachability.setStatus(platform::ReachabilityStatus::NotReachable);
  drain();
  // The last status seen was Wi-Fi, 1; an observer still attached would have turned it into -1.
  EXPECT_EQ(status.nwStatus(), 1) << "no observer once the monitor is gone";
}

// A slow collector must not stall the screens: while it holds the query open
// the main loop goes on, and its late answer is still taken.
TEST_F(ConfigTest, TheQueryRunsOffTheMainLoop) {
  const std::string body = R"({"res":{"value":{"sync":{"interval":30},"ext":9}}})";
  answer(body);
  // Has to come before setNotify(), which fetches straight away because Wi-Fi is already up.
  server_->hold();

  ConUtil status;
  platform::Reachability reachability;
  reachability.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  ConUtilMonitor monitor(status, reachability, [] { Config::getInfo(); }, [] {});
  monitor.setNotify();
  // The query must be under way before the main loop is tried; otherwise the posted task could run
  // before there was anything to stall it.
  ASSERT_TRUE(server_->waitForHeldRequest());

  bool ran = false;
  platform::RunLoop::main().post([&] { ran = true; });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return ran; }));
  EXPECT_TRUE(Config::lastReply().empty()) << "the main task ran only after the answer";
  // 2 is the value Config::reset() left in SetUp, so the held reply has not been applied.
  EXPECT_EQ(Config::ext.load(), 2);

  server_->release();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return Config::lastReply() == body; }));
  EXPECT_EQ(Config::ext.load(), 9);
  EXPECT_EQ(Config::interval.load(), 30);
}

// The monitor's end waits for a fetch in flight: the fetch may still use what
// it was given.
TEST_F(ConfigTest, TheMonitorJoinsARunningFetch) {
  ConUtil status;
  platform::Reachability reachability;
  reachability.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  // `entered` tells the test that the fetch is running, and `go` keeps it there until the test
  // lets it finish.
  std::latch entered(1);
  std::latch go(1);
  std::atomic<bool> finished{false};
  // Held by pointer so that the case can end the monitor at a chosen point, while the fetch is
  // still running.
  auto monitor = std::make_unique<ConUtilMonitor>(
      status, reachability,
      [&] {
        entered.count_down();
        go.wait();
        finished = true;
      },
      [] {});
  monitor->setNotify();
  entered.wait();
  // reset() below blocks this thread until the fetch is done, so the fetch has to be let go from
  // another one; doing it after reset() would deadlock.
  std::thread releaser([&] { go.count_down(); });
  monitor.reset();
  // Set as the fetch's last step, so it must be true by the time the monitor's destructor has
  // returned.
  EXPECT_TRUE(finished.load());
  releaser.join();
}

}  // namespace
}  // namespace qf::tracker::testing
