/*
 * Connects the statistics facade to a real tracker that sends to a collector run by the test.
 * SetUp puts test versions of the keychain, session, settings, network state and log outputs in
 * place before it makes the tracker. A test then triggers events and calls records(), which runs
 * the main loop until it is quiet and decodes what the collector has newly received. TearDown
 * takes the shared pointers and sinks out again, since they refer to things this fixture owns.
 */
#include "tests/shell/services/StatisticFixture.h"

#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRStatistic.h"
#include "tracker/Config.h"
#include "tracker/ConUtil.h"
#include "tracker/KitUtil.h"

namespace qf::shell::testing {

// Type 5 is read from event and any other type from app. The first property with the key wins, and
// "<absent>" keeps a missing one apart from one with an empty value.
std::string Record::prop(const std::string& key) const {
  const auto& props = type == 5 ? event.props() : app.props();
  for (const auto& p : props) {
    if (p.key() == key) return p.value();
  }
  return "<absent>";
}

void useTestCollector(platform::AppSettings& s, const tracker::testing::TestCollector& collector,
                      const tracker::testing::ClosedPort& closedPort) {
  // The same address fills all five places, so whichever host is picked leads to the test
  // collector.
  const std::string a = collector.address();
  s.collector = a;
  s.collectorHosts = {a, a, a, a, a};
  s.collectorTimeouts = {120, 120, 120};
  // The configuration query is refused at once.
  s.collectorConfigUrl = "http://" + closedPort.address() + "/olvan_home/config/query";
  s.collectorConfigTimeout = 1;
}

// The caller owns the engine and the defaults. The tracker is given plain pointers to them and to
// the other collaborators, so they must live as long as it is in use.
std::shared_ptr<tracker::Olvan> makeTestTracker(std::unique_ptr<tracker::MsgProc>& engine,
                                                std::unique_ptr<platform::UserDefaults>& defaults,
                                                platform::Reachability& reachability,
                                                platform::NotificationCenter& center) {
  engine = std::make_unique<tracker::MsgProc>();
  defaults = std::make_unique<platform::UserDefaults>(platform::Sandbox::shared().library() / "tracker.plist");
  // A boot already reported: no environment record in the way.
  defaults->setInteger("bootuptime", 1'699'000'000'000);
  tracker::Olvan::Collaborators c;
  c.engine = engine.get();
  c.status = &tracker::ConUtil::sharedConUtil();
  c.reachability = &reachability;
  c.center = &center;
  c.defaults = defaults.get();
  // The boot time here is in seconds and the stored one in milliseconds: 1,699,000,000 times 1000
  // is the "bootuptime" set above. If one changes, the other must follow.
  c.systemInfo = [] { return tracker::Environment::SystemInfo{1'699'000'000, "iPhone", "10.3.3"}; };
  auto olvan = tracker::Olvan::initWithArea(0, c);
  ZQRStatistic::setTracker(olvan);
  return olvan;
}

void StatisticFixture::SetUp() {
  ShellServicesFixture::SetUp();
  setKeyChainStore(keychain_);
  network::setSessionSource(session_);
  platform::Device::current().setVendorIdentifier("VENDOR-1");
  ZQRStatistic::share();
  restart();  // the facade starts over with this keychain
  // Done before makeTracker(), so that the tracker starts with the collector's address and the
  // short timeouts.
  changeSettings([this](platform::AppSettings& s) { useTestCollector(s, collector_, closedPort_); });
  tracker::resetKitValues();
  tracker::Config::reset();
  tracker::setArea(0);
  tracker::ConUtil::sharedConUtil().setNwStatus(1);
  reachability_.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  // The lock guards the list against lines logged from another thread while trackerLogged() is
  // reading it.
  tracker::setLogSink([this](const std::string& line) {
    std::lock_guard lock(trackerLogMutex_);
    trackerLog_.push_back(line);
  });
  ZLogger::share().setAppender(log_);
  ZLogger::share().setLevel(0);
  makeTracker();
}

void StatisticFixture::makeTracker() {
  olvan_ = makeTestTracker(engine_, trackerDefaults_, reachability_, trackerCenter_);
}

void StatisticFixture::TearDown() {
  ZQRStatistic::setTracker(nullptr);
  olvan_.reset();
  engine_.reset();
  tracker::Olvan::resetShared();
  tracker::Config::reset();
  ZLogger::share().setAppender(nullptr);
  tracker::setLogSink(nullptr);
  network::setSessionSource(nullptr);
  setKeyChainStore(nullptr);
  ShellServicesFixture::TearDown();
}

void StatisticFixture::drain() {
  auto& loop = platform::RunLoop::main();
  // Stops after 1000 steps of one second, so work that keeps scheduling itself can't hang the
  // test.
  for (int i = 0; i < 1000 && loop.pendingCount() > 0; ++i) loop.advance(1.0);
  loop.runUntilIdle();
}

std::vector<Record> StatisticFixture::records() {
  drain();
  auto all = collector_.connections();
  std::vector<Record> out;
  // seen_ is kept between calls, so a connection is returned once and a later call gives just the
  // newer ones.
  for (; seen_ < all.size(); ++seen_) {
    const std::string& bytes = all[seen_];
    // Too short to decode. It is left out but still counted as seen.
    if (bytes.size() < 7) continue;
    Record r;
    r.type = static_cast<unsigned char>(bytes[0]);
    const std::string body = tracker::testing::frameBody(bytes);
    // Types other than 5 and 4 are returned with their type and no decoded content.
    if (r.type == 5) {
      EXPECT_TRUE(r.event.ParseFromString(body));
    } else if (r.type == 4) {
      EXPECT_TRUE(r.app.ParseFromString(body));
    }
    out.push_back(std::move(r));
  }
  return out;
}

size_t StatisticFixture::trackerLogged(const std::string& prefix) const {
  std::lock_guard lock(trackerLogMutex_);
  size_t n = 0;
  // rfind with position 0 can match nowhere but at the start, so this counts lines that begin with
  // the prefix.
  for (const auto& line : trackerLog_) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

std::vector<std::string> StatisticFixture::debugLines() const {
  std::vector<std::string> lines;
  for (const auto& e : log_->entries) lines.push_back(e.message);
  return lines;
}

}  // namespace qf::shell::testing
