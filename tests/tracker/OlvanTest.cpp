/*
 * Drives the Olvan facade from its public calls to the bytes a loopback collector receives, which
 * are read back as frames and parsed into requests. The fixture hands the facade its own
 * notification center, reachability, defaults, boot time and poll clock, so a test steers app
 * lifecycle, network and time by hand. Frames pile up over a test, so later checks index past the
 * earlier ones. Most tests build a facade with make(); the rest use the process-wide shared one
 * and must release it again, two of them inside a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "EventRequest.pb.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/tracker/RecordTestUtil.h"
#include "tests/support/net/TestCollector.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/ConUtil.h"
#include "tracker/Config.h"
#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"
#include "tracker/OLV_Action.h"
#include "tracker/OLV_App.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_Ver.h"
#include "tracker/OLV_VideoPlay.h"
#include "tracker/OLV_Widget.h"
#include "tracker/Olvan.h"

namespace qf::tracker::testing {
namespace {

using ::testing::ElementsAre;
using qf::testing::LoopbackServer;
using qf::testing::Reply;

// Kept in seconds, as the system info reports it, while the stored "bootuptime" and the start id
// use milliseconds: 1699000000 here becomes 1699000000000 there.
constexpr int64_t kBootSeconds = 1'699'000'000;

// One frame as the collector received it.
struct Frame {
  // The tests below tie the values to report kinds: 3 environment, 4 app, 5 event, 6 video play, 7
  // music play, 8 widget.
  int type;
  // Taken from the third byte of the frame; the spool test uses it to tell when a message was
  // recorded.
  int ext;
  std::string body;
};

// The facade is given raw addresses of the members below and of the engine, so it has to be
// released before any of them. engine() must have run before make(), since make() dereferences
// engineRef_.
class OlvanTest : public TrackerFixture {
 protected:
  // Configuration, server and settings are in place before a test can call make(), because the
  // facade fetches its configuration when it starts. WiFi is the starting state; a test that wants
  // the network down changes it afterwards.
  void SetUp() override {
    TrackerFixture::SetUp();
    Config::reset();
    configServer_ = LoopbackServer::http();
    configServer_->route("/olvan_home/config/query",
                         Reply::text(R"({"res":{"value":{"sync":{"interval":60},"ext":2}}})", "application/json"));
    useCollector(collector_.address());
    platform::AppSettings settings = platform::AppSettings::shared();
    settings.collectorConfigUrl = configServer_->baseUrl() + "/olvan_home/config/query";
    settings.collectorConfigTimeout = 120;
    setSettings(settings);
    reachability_.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    engine();
  }
  // Releases in the reverse order of use: the facade first, then the configuration it filled, then
  // the server it fetched from, and the base fixture last.
  void TearDown() override {
    olvan_.reset();
    Config::reset();
    configServer_.reset();
    TrackerFixture::TearDown();
  }

  // A child leaves with _exit, so it must join what it started itself: the
  // configuration fetches the kit made there reached the config server, whose
  // connection threads would otherwise count as leaked.
  [[noreturn]] void leaveChild(bool ok) {
    // The facade is released before the server its fetches go to. Callers drop their own pointers
    // first, or the facade would outlive this call.
    Olvan::resetShared();
    configServer_.reset();
    exitChild(ok);
  }

  // Builds a separate facade, not the shared one, over the fixture's collaborators. The defaults
  // are chosen at this moment, so defaultsOverride_ must be set before the call. bootSeconds_ is
  // read whenever the facade asks, because the lambda captures the fixture and not the value.
  std::shared_ptr<Olvan> make(int32_t area = 0) {
    Olvan::Collaborators c;
    c.engine = &engine_();
    c.status = &ConUtil::sharedConUtil();
    c.reachability = &reachability_;
    c.center = &center_;
    c.defaults = defaultsOverride_ ? defaultsOverride_ : &defaults_;
    c.systemInfo = [this] { return Environment::SystemInfo{bootSeconds_, "iPhone", "10.3.3"}; };
    c.clock = clock_;
    return Olvan::initWithArea(area, c);
  }
  MsgProc& engine_() { return *engineRef_; }
  // Caches the address of the base fixture's engine. After dropEngine() it has to be called again
  // before make(), or engineRef_ would still hold the old address.
  void engine() { engineRef_ = &TrackerFixture::engine(); }

  void activate() { center_.post(Olvan::kDidBecomeActive); }
  void resign() { center_.post(Olvan::kWillResignActive); }
  // The monitor's configuration fetch runs on a thread of its own: true once
  // the collector's answer has been taken.
  static bool configTaken() {
    // Works as a signal only while lastReply() starts out empty, which is why configuration is
    // reset between tests.
    return qf::testing::pumpUntil([] { return !Config::lastReply().empty(); });
  }

  // Everything delivered so far, in order.
  std::vector<Frame> frames() {
    // Draining first lets queued reports reach the collector before its connections are read. The
    // result covers the whole test, not just what is new since the last call.
    drain();
    std::vector<Frame> out;
    for (const auto& bytes : collector_.connections()) {
      // Each connection counts as one frame. Anything under seven bytes is dropped without
      // failing, so a test notices it only through a wrong frame count.
      if (bytes.size() < 7) continue;
      // The casts keep bytes above 127 positive where char is signed: 0xC8 reads as 200, not -56.
      out.push_back({static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[2]), frameBody(bytes)});
    }
    return out;
  }
  static msg::EventRequest event(const Frame& f) {
    msg::EventRequest r;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; a body
    // that fails to parse marks the test failed and still returns a request.
    EXPECT_TRUE(r.ParseFromString(f.body));
    return r;
  }

  TestCollector collector_;
  std::unique_ptr<LoopbackServer> configServer_;
  platform::Reachability reachability_;
  platform::NotificationCenter center_;
  platform::UserDefaults defaults_{""};
  platform::UserDefaults* defaultsOverride_ = nullptr;
  std::optional<int64_t> bootSeconds_ = kBootSeconds;
  std::shared_ptr<ManualPollClock> clock_ = std::make_shared<ManualPollClock>();
  MsgProc* engineRef_ = nullptr;
  std::shared_ptr<Olvan> olvan_;
};

// No "bootuptime" is stored, so the first activation sends an environment frame ahead of
// sessionStart.
TEST_F(OlvanTest, FirstActivationAfterBootReportsTheEnvironment) {
  olvan_ = make();
  olvan_->setAppKeyWithStr("QorfinityTradeIOS", "3.2.1");
  // With the constant above the id is the auid followed by "_1699000000000".
  EXPECT_EQ(olvan_->getStartId(), getAuid() + "_" + std::to_string(kBootSeconds * 1000));
  activate();
  auto first = frames();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].type, 3);
  EXPECT_EQ(first[1].type, 5);
  auto start = event(first[1]);
  EXPECT_EQ(start.event_id(), "sessionStart");
  EXPECT_EQ(start.app_id(), "QorfinityTradeIOS");
  EXPECT_EQ(propValue(start, "app_version"), "3.2.1");
  EXPECT_TRUE(olvan_->pollRunning());
  // Monitoring fetched once on start; the poll's first fetch is an interval
  // after the first activation.
  ASSERT_TRUE(clock_->waitForWaits(1));
  EXPECT_EQ(clock_->waits().at(0), 3600);
  ASSERT_TRUE(configTaken());
  EXPECT_EQ(configServer_->requestCount(), 1u);
  // Advancing the manual clock ends the first wait. The request count is read only once the poll
  // is waiting again, so the fetch in between has had its turn.
  clock_->advance(3600);
  ASSERT_TRUE(clock_->waitForWaits(2));
  EXPECT_EQ(configServer_->requestCount(), 2u);

  // A second launch in the same boot, a second later by the kernel's count.
  olvan_.reset();
  // The same defaults_ carry over to the new facade. A boot time one second off still counts as
  // the same boot: only a sessionStart is added, giving three frames, and it keeps the first start
  // id instead of one ending in 1699000001000.
  bootSeconds_ = kBootSeconds + 1;
  olvan_ = make();
  olvan_->setAppKeyWithStr("QorfinityTradeIOS", "3.2.1");
  activate();
  auto second = frames();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[2].type, 5);
  EXPECT_EQ(event(second[2]).start_id(), start.start_id());
}

TEST_F(OlvanTest, ResigningEndsTheSessionAndActivationStartsANewOne) {
  // Storing the boot time the system will report, in milliseconds, marks this boot as already
  // known. No environment frame is sent, so the first frame is the sessionStart.
  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  olvan_->setAppKeyWithStr("QorfinityTradeIOS", "1.0");
  activate();
  // Read before resigning, because the next activation replaces it.
  const std::string firstId = olvan_->sessionId();
  resign();
  activate();
  auto got = frames();
  ASSERT_EQ(got.size(), 3u);
  const std::regex hex32("[0-9A-F]{32}");
  auto start = event(got[0]);
  auto end = event(got[1]);
  auto restart = event(got[2]);
  EXPECT_EQ(end.event_id(), "sessionEnd");
  EXPECT_EQ(propValue(end, "endType"), "homeButton");
  EXPECT_EQ(propValue(end, "olvan_sessionId"), firstId);
  EXPECT_TRUE(std::regex_match(firstId, hex32));
  EXPECT_EQ(propValue(start, "olvan_sessionId"), firstId);
  EXPECT_EQ(restart.event_id(), "sessionStart");
  EXPECT_TRUE(std::regex_match(propValue(restart, "olvan_sessionId"), hex32));
  EXPECT_NE(propValue(restart, "olvan_sessionId"), firstId);
}

// setAppKeyWithStr is never called, so there is no app to attach a session to: both notifications
// leave a log line and no frame.
TEST_F(OlvanTest, WithoutSessionAppOnlyLogs) {
  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  activate();
  resign();
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(logged("-[Olvan DidBecomeActive:]:sessionStart app null"));
  EXPECT_TRUE(logged("-[Olvan WillResignActive:],sessionEnd app null"));
}

TEST_F(OlvanTest, RegionIsWrittenOnlyWhenItChanges) {
  const auto file = root_ / "region-defaults.json";
  platform::UserDefaults stored(file);
  // Registered defaults answer reads without being written to the file. Setting "CN" again
  // therefore finds no change and leaves the file absent, although the kit's region is still set.
  stored.registerDefaults({{"olvanRegion", "CN"}, {"bootuptime", kBootSeconds * 1000}});
  defaultsOverride_ = &stored;
  olvan_ = make();
  olvan_->setRegion("CN");
  EXPECT_EQ(kitRegion(), "CN");
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing was written";
  olvan_->setRegion("US");
  EXPECT_EQ(kitRegion(), "US");
  // A second instance on the same file shows that "US" reached the disk and not just the memory of
  // the first.
  platform::UserDefaults reread(file);
  EXPECT_EQ(reread.stringForKey("olvanRegion"), "US");
}

TEST_F(OlvanTest, RegistryAndReports) {
  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  // One registry serves all three lookups: the two enum forms translate their number to a name and
  // end at the same object a lookup by that name returns.
  auto app = olvan_->getAppwithStr("host");
  EXPECT_EQ(olvan_->getAppwithStr("host"), app);
  auto tableApp = olvan_->getAppwithAEnum(3);
  EXPECT_EQ(olvan_->getAppwithStr(tables::appName(3)), tableApp);
  EXPECT_EQ(tableApp->getId(), tables::appName(3));
  auto systemApp = olvan_->getAppwithZEnum(4);
  EXPECT_EQ(olvan_->getAppwithStr(tables::systemApp(4)), systemApp);
  EXPECT_EQ(systemApp->getId(), tables::systemApp(4));

  // None of these has anything to send: an app without actions, two untouched plays and a null
  // event. The app report still writes its log line.
  olvan_->reportApp(app);
  olvan_->reportVplay(app->createVideoPlay());
  olvan_->reportMplay(app->createMusicPlay());
  olvan_->reportEvt(nullptr);
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(logged("reportApp:ext:2,pri:1"));

  // A widget is sent on every report, hence two 8s. The app, video and music reports use up what
  // was recorded, so each second call sends nothing.
  auto widget = app->createWidget("w");
  olvan_->reportWgt(widget);
  olvan_->reportWgt(widget);
  app->run();
  olvan_->reportApp(app);
  olvan_->reportApp(app);
  auto video = app->createVideoPlay();
  video->launch();
  olvan_->reportVplay(video);
  olvan_->reportVplay(video);
  auto music = app->createMusicPlay();
  music->setSongId("s");
  olvan_->reportMplay(music);
  olvan_->reportMplay(music);
  std::vector<int> types;
  for (const auto& f : frames()) types.push_back(f.type);
  EXPECT_THAT(types, ElementsAre(8, 8, 4, 6, 7));
}

// The wrapper is released before frames() drains the engine, so the queued report must own what it
// needs; the property still arrives.
TEST_F(OlvanTest, WrapperReleasedAfterItsReport) {
  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  auto tap = olvan_->getAppwithStr("host")->createEventwithStr("tap");
  tap->addPropwithStr("k", "v");
  olvan_->reportEvt(tap);
  tap.reset();
  auto got = frames();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(propValue(event(got[0]), "k"), "v");
}

TEST_F(OlvanTest, AccountKitOperations) {
  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  // Goes through the AccountKitTracker interface. No session app has been set; the app id and
  // version come from the name passed in, and event number 1 arrives as "click".
  AccountKitTracker& kit = *olvan_;
  kit.setAppVersion("LoginKit", "2.0.1");
  kit.reportEvent("LoginKit", 1, {{"page", "login"}});
  auto got = frames();
  ASSERT_EQ(got.size(), 1u);
  auto r = event(got[0]);
  EXPECT_EQ(r.app_id(), "LoginKit");
  EXPECT_EQ(r.event_id(), "click");
  EXPECT_EQ(propValue(r, "app_version"), "2.0.1");
  EXPECT_EQ(propValue(r, "page"), "login");
}

// Views returned by getActs() and getVersion() may outlive what they show. They write through
// while the record exists; once it is gone, setters do nothing and getters give empty values or 0.
TEST_F(OlvanTest, LiveViewsNeverDangle) {
  auto app = OLV_App::initAppwithStr("host");
  app->run();
  auto views = app->getActs();
  ASSERT_EQ(views.size(), 1u);
  // A hundred more actions make the underlying storage grow, which would break a view that held a
  // plain address into it.
  for (int i = 0; i < 100; ++i) app->ready();
  EXPECT_EQ(views[0]->getAction(), "run");
  views[0]->setDes("first");
  EXPECT_EQ(app->getActs()[0]->getDes(), "first");

  defaults_.setInteger("bootuptime", kBootSeconds * 1000);
  olvan_ = make();
  // Reporting takes the actions out of the app, so the view obtained earlier no longer has a
  // record behind it.
  olvan_->reportApp(app);
  views[0]->setDes("after report");
  views[0]->addProp("k", "v");
  EXPECT_EQ(views[0]->getAction(), "");
  EXPECT_EQ(views[0]->getTime(), 0);

  auto version = app->getVersion();
  version->setVersion("1.0");
  EXPECT_EQ(app->getAppVersion(), "1.0");
  auto play = app->createVideoPlay();
  play->launch();
  auto playViews = play->getActs();
  // The version view loses its target together with the app, while the play created from that app
  // can still be reported.
  app.reset();
  version->setVersion("2.0");
  EXPECT_EQ(version->toString(), "");
  EXPECT_FALSE(version->hasRequiredFields());
  olvan_->reportVplay(play);
  EXPECT_EQ(playViews[0]->getAction(), "");
  play.reset();
  EXPECT_EQ(playViews[0]->getDes(), "");
}

TEST_F(OlvanTest, SharedFacadeInAChildProcess) {
  // The fixture has threads running; a plain fork could inherit a held lock.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed expectations inside the child would not reach the parent, so every check is folded into
  // ok and leaves as the exit code. Without an area nothing is created: the call logs and returns
  // null. The first call with an area creates the facade, and a later area is ignored, so 2 leaves
  // kitArea() at 0.
  EXPECT_EXIT(
      {
        bool ok = !Olvan::sharedOlvan();
        ok = ok && logged("[Olvan] pagne is null");
        auto first = Olvan::sharedOlvan(0);
        auto second = Olvan::sharedOlvan(2);
        ok = ok && first && first == second && first == Olvan::sharedOlvan() && kitArea() == 0;
        first.reset();
        second.reset();
        leaveChild(ok);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(OlvanTest, SimulatedRestartStartsTheKitOver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Area, session id, region and network status are all set to something other than their initial
  // values, so finding 0 and empty strings afterwards proves the restart cleared them. Passing
  // area 1 then has to take effect, unlike a second area given to a living facade.
  EXPECT_EXIT(
      {
        auto before = Olvan::sharedOlvan(3);
        setKitSessionId("S1");
        setKitRegion("CN");
        ConUtil::sharedConUtil().setNwStatus(-1);
        before.reset();
        platform::Runtime::simulateRestart();
        bool ok = !Olvan::sharedOlvan() && kitArea() == 0 && kitSessionId().empty() && kitRegion().empty() &&
                  kitCollectorHost().empty() && getNetworkStatus() == 0;
        auto after = Olvan::sharedOlvan(1);
        ok = ok && after && kitArea() == 1;
        after.reset();
        leaveChild(ok);
      },
      ::testing::ExitedWithCode(0), "");
}

// The kit made as the launcher makes it: the shared facade with the
// process's own engine and network status, which it finds out itself.
TEST_F(OlvanTest, TheSharedKitDeliversEachKindOnce) {
  // Set before the facade exists, since it works out the network status itself. The override
  // belongs to the process-wide device, so the end of the test takes it back with nullopt.
  platform::Device::current().setInterfaces(std::vector<platform::Device::NetworkInterface>{
      {"lo", 4, "127.0.0.1"}, {"eth0", 4, "192.0.2.10"}});
  auto olvan = Olvan::sharedOlvan(0);
  olvan->setRegion("CN");
  olvan->setAppKeyWithStr("QorfinityTradeIOS", "3.2.1");
  auto app = olvan->getAppwithStr("QorfinityTradeIOS");
  app->run();
  // No activation is posted here, so the environment is reported by hand.
  olvan->reportEnv(olvan->env());
  olvan->reportApp(app);
  olvan->reportEvt(app->createEventwithStr("tap"));
  olvan->reportWgt(app->createWidget("w"));
  auto video = app->createVideoPlay();
  video->launch();
  olvan->reportVplay(video);
  auto music = app->createMusicPlay();
  music->setSongId("s");
  olvan->reportMplay(music);
  std::vector<int> types;
  for (const auto& f : frames()) types.push_back(f.type);
  // Sorted because the test is about each kind arriving exactly once, not about order. The empty
  // spool then shows nothing was left waiting.
  std::sort(types.begin(), types.end());
  EXPECT_THAT(types, ElementsAre(3, 4, 5, 6, 7, 8));
  EXPECT_TRUE(spoolFiles().empty());
  // The local pointer goes first; otherwise it would keep the facade alive past resetShared().
  olvan.reset();
  Olvan::resetShared();
  platform::Device::current().setInterfaces(std::nullopt);
}

TEST_F(OlvanTest, EndToEndWithSpoolAcrossARestart) {
  olvan_ = make();
  olvan_->setRegion("CN");
  olvan_->setAppKeyWithStr("QorfinityTradeIOS", "3.2.1");
  activate();
  auto online = frames();
  ASSERT_EQ(online.size(), 2u);
  ASSERT_EQ(online[1].type, 5);
  auto start = event(online[1]);
  EXPECT_THAT(propKeys(start), ElementsAre("app_version", "app_run_id", "olvan_version", "olvan_sessionId",
                                           "olvan_area", "olvan_domain", "olvan_region", "send_time"));
  EXPECT_EQ(propValue(start, "olvan_region"), "CN");

  // Network down: reports wait in the spool, with the ext of their time. The
  // start's configuration answer is in first, so it cannot overwrite that ext.
  ASSERT_TRUE(configTaken());
  reachability_.setStatus(platform::ReachabilityStatus::NotReachable);
  drain();
  // Deliberately different from the 2 checked after the restart, so an ext of 7 on a later frame
  // can only have come with the spooled message.
  Config::ext.store(7);
  auto app = olvan_->getAppwithStr("QorfinityTradeIOS");
  app->run();
  olvan_->reportApp(app);
  // Ends the session, so together with the app report two messages wait in the spool while the
  // collector still has only the first two frames.
  resign();
  drain();
  EXPECT_EQ(frames().size(), 2u);
  EXPECT_EQ(spoolFiles().size(), 2u);

  // A new process: new facade and engine, fresh configuration.
  olvan_.reset();
  // Dropped after the facade that was given its address. engine() below fetches the new engine
  // before make() uses it.
  dropEngine();
  Olvan::resetShared();
  resetKitValues();
  platform::RunLoop::resetMain(platform::RunLoop::Mode::Virtual);
  engine();
  olvan_ = make();
  EXPECT_EQ(Config::ext.load(), 2);
  // Coming back online is what sends the spool. The order of the two messages is left open, so
  // their types are sorted before comparing.
  reachability_.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  auto all = frames();
  ASSERT_EQ(all.size(), 4u);
  std::vector<int> types{all[2].type, all[3].type};
  std::sort(types.begin(), types.end());
  EXPECT_THAT(types, ElementsAre(4, 5));
  EXPECT_EQ(all[2].ext, 7);
  EXPECT_EQ(all[3].ext, 7);
  EXPECT_TRUE(spoolFiles().empty());
  drain();
  EXPECT_EQ(frames().size(), 4u) << "each spooled message is delivered once";
}

}  // namespace
}  // namespace qf::tracker::testing
