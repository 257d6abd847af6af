/*
 * Feeds page exposures, clicks and named events into the statistics calls and checks the records
 * that leave through the tracker. A name is looked up in the widget table, and an event with text
 * parameters and session values goes out, which the test reads back with records(). Reading also
 * takes the records away, so a second call returns just what came in between. The last exposed
 * page, the session, the keychain, the user defaults and the installed tracker are shared state
 * that one call leaves for the next, which is why the order of calls inside a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "network/Functions.h"
#include "network/ZQRNetworkManager.h"
#include "model/ZQRNetworkModel.h"
#include "shell/services/ZQRConstant.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/shell/services/StatisticFixture.h"
#include "tracker/ConUtil.h"
#include "tracker/KitUtil.h"
#include "tracker/OLV_App.h"
#include "tracker/Olvan.h"

namespace qf::shell::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using S = ZQRStatistic;

class ZQRStatisticTest : public StatisticFixture {};

// The total and the split have to agree: 1 + 25 + 55 + 16 + 13 + 9 + 9 + 31 + 31 = 190. A name
// added to the table needs both the total and the count of its area raised here.
TEST_F(ZQRStatisticTest, WidgetTableHoldsEveryNameByArea) {
  const auto& table = S::share()->dic();
  EXPECT_EQ(table.size(), 190u);
  std::map<std::string, int> areas;
  // The area is the text before the first dot, so "2.1.10" counts under "2". An id without a dot,
  // such as "0", makes find() return npos, and substr() then keeps the whole id.
  for (const auto& [name, id] : table) ++areas[id.substr(0, id.find('.'))];
  EXPECT_EQ(areas, (std::map<std::string, int>{{"0", 1}, {"1", 25}, {"2", 55}, {"3", 16}, {"4", 13},
                                               {"5", 9}, {"6", 9}, {"7", 31}, {"8", 31}}));
  // Different names may share one id, as both bank clicks do with 2.1.10, so an id cannot be
  // turned back into a name.
  const std::pair<const char*, const char*> rows[] = {
      {"WelcomPageShow", "0"},
      {"IdCurrentFinancialBankClick", "2.1.10"},
      {"FixedFinancialBankClick", "2.1.10"},
      {"MyCurrentDidClick", "7.4.2.1"},
      {"NewShareDidClick", "7.4.2.1"},
      {"ZQRFinderNoviceGuideController", "8.2"},
      {"IdGuessingZoneShowCount", "8.12"},
      {"ZQRWalletPayResultAgainPayClick", "4.6.5"},
  };
  for (const auto& [name, id] : rows) EXPECT_EQ(S::getWidgetIDByWidgetName(name), id) << name;
  EXPECT_EQ(S::getWidgetIDByWidgetName("ZQRUnknownViewController"), std::nullopt);
  EXPECT_EQ(S::getWidgetIDByWidgetName(""), std::nullopt);
}

TEST_F(ZQRStatisticTest, ExposuresCarryTheReferrerAndFreeTextParams) {
  S::zqr_exposeName("ZQRHomePageViewController", {{"tab", "home"}, {"count", 3}, {"nothing", nullptr}});
  S::zqr_exposeName("ZQRHomePageViewController");
  S::zqr_exposeName("ZQRNotInTheTable");
  S::zqr_exposeName("ZQRWealthListViewController");
  auto got = records();
  // Four calls but three records: the name outside the table is dropped, so got[2] is the fourth
  // call.
  ASSERT_EQ(got.size(), 3u);
  for (const auto& r : got) {
    EXPECT_EQ(r.type, 5);
    EXPECT_EQ(r.event.app_id(), S::kAppName);
    EXPECT_EQ(r.event.event_id(), "expose");
  }
  EXPECT_EQ(got[0].event.widget_id(), "1");
  EXPECT_FALSE(got[0].hasProp("from")) << "the first exposure of a launch has no referrer";
  EXPECT_EQ(got[0].prop("tab"), "home");
  EXPECT_FALSE(got[0].hasProp("count")) << "values that are not text are skipped";
  EXPECT_EQ(got[1].prop("from"), "1") << "the same page twice: its own id";
  EXPECT_EQ(got[2].event.widget_id(), "2.5");
  EXPECT_EQ(got[2].prop("from"), "1") << "an unknown name is no referrer";
  // A name found in the table moves the current page, and a dropped one leaves it alone. The third
  // call therefore left "1" in place as the referrer of got[2].
  EXPECT_EQ(S::share()->currentName(), "ZQRWealthListViewController");
}

TEST_F(ZQRStatisticTest, RecordsWaitInTheSpoolWhileTheNetworkIsDown) {
  reachability_.setStatus(platform::ReachabilityStatus::NotReachable);
  tracker::ConUtil::sharedConUtil().setNwStatus(-1);
  // The status change has to be worked off before anything is recorded, or the first record could
  // still meet a tracker that takes the network as up.
  drain();
  S::zqr_exposeName("WelcomPageShow");
  S::zqr_clickName("IdHomePageClickBanner", "ZQRHomePageViewController");
  drain();
  EXPECT_THAT(records(), IsEmpty());

  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  const fs::path spool = platform::Sandbox::shared().documents() / "Unsent";
  for (const auto& entry : fs::recursive_directory_iterator(spool)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // A directory is walked in no fixed order. Sorting by path brings the files into the order of
  // recording, which the checks on spooled[0] and spooled[1] rely on.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  std::vector<msg::EventRequest> spooled(2);
  for (size_t i = 0; i < 2; ++i) {
    std::ifstream in(files[i], std::ios::binary);
    ASSERT_TRUE(spooled[i].ParseFromIstream(&in));
  }
  EXPECT_EQ(spooled[0].widget_id(), "0");
  EXPECT_EQ(spooled[0].event_id(), "expose");
  EXPECT_EQ(spooled[1].widget_id(), "1.1.1");
  EXPECT_EQ(spooled[1].event_id(), "click");
  std::map<std::string, std::string> props;
  for (const auto& p : spooled[1].props()) props[p.key()] = p.value();
  // operator[] adds an empty value for a missing key, which then fails the comparison. For "from"
  // absence itself is the point, so count() is used and the key is not touched before.
  EXPECT_EQ(props["tar_page"], "1");
  EXPECT_EQ(props.count("from"), 0u) << "a click carries no referrer";
  EXPECT_EQ(props["idfv"], "VENDOR-1");
}

TEST_F(ZQRStatisticTest, ClicksNameTheirTargetAndLeaveTheReferrer) {
  S::zqr_exposeName("ZQRMineViewController");
  records();
  S::zqr_clickName("IdMineHeadClick", "ZQRSafeVC", {{"k", "v"}});
  S::zqr_clickName("IdMineHeadClick", std::nullopt);
  // An unknown target costs the click only its tar_page, while an unknown click name drops the
  // whole record. That is why four calls leave three records.
  S::zqr_clickName("IdMineHeadClick", "ZQRNotInTheTable");
  S::zqr_clickName("NotAClick", "ZQRSafeVC");
  auto got = records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].event.event_id(), "click");
  EXPECT_EQ(got[0].event.widget_id(), "7.2");
  EXPECT_EQ(got[0].prop("tar_page"), "7.2.1");
  EXPECT_EQ(got[0].prop("k"), "v");
  EXPECT_FALSE(got[1].hasProp("tar_page"));
  EXPECT_FALSE(got[2].hasProp("tar_page"));
  for (const auto& r : got) EXPECT_FALSE(r.hasProp("from"));
  // The click towards ZQRSafeVC does not move the current page; an exposure does that.
  EXPECT_EQ(S::share()->currentName(), "ZQRMineViewController");
}

TEST_F(ZQRStatisticTest, NamedEvents) {
  struct Case {
    std::function<void()> call;
    const char* widgetId;
    const char* eventId;
    std::map<std::string, std::string> props;
    const char* lineName;  // nullptr: no debug line
  };
  const Case cases[] = {
      {[] { S::zqr_resultExposeName("IdRealNameSuccess", "real", true); }, "3.2.2", "real", {{"result", "succ"}},
       "IdRealNameSuccess"},
      {[] { S::zqr_resultExposeName("IdRealNameSuccess", "real", false); }, "3.2.2", "real", {{"result", "fail"}},
       "IdRealNameSuccess"},
      {[] { S::zqr_loginSuccess(); }, "8.1", "login", {}, "IdLoginSuccess"},
      {[] { S::zqr_login_uid(); }, "8.1", "login", {}, "IdLoginSuccess"},
      {[] { S::zqr_redeemName("IdRedeemCount", {{"amount", "100"}, {"bad", 1}}); }, "5.3", "redeem",
       {{"amount", "100"}}, nullptr},
      {[] { S::zqr_evaluateWithName("IdRiskEvaluationFinishCount"); }, "8.4.1", "evaluate", {},
       "IdRiskEvaluationFinishCount"},
      {[] { S::zqr_pwSetWithName("IdGesSetSuccess"); }, "8.5.1", "Pwset", {}, "IdGesSetSuccess"},
      {[] { S::zqr_addCard(); }, "3.1.2", "addcard", {}, "IdBankCardBindSuccess"},
      {[] { S::zqr_verifyWithName("PayPassWordSuccess"); }, "5.2.1", "verify", {}, "PayPassWordSuccess"},
      {[] { S::zqr_purchase("ZQRWalletPaySucess", {{"order", "o1"}}); }, "4.6", "purchase", {{"order", "o1"}},
       nullptr},
  };
  for (const auto& c : cases) {
    log_->entries.clear();
    c.call();
    auto got = records();
    SCOPED_TRACE(c.eventId);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event.widget_id(), c.widgetId);
    EXPECT_EQ(got[0].event.event_id(), c.eventId);
    for (const auto& [key, value] : c.props) EXPECT_EQ(got[0].prop(key), value);
    EXPECT_FALSE(got[0].hasProp("bad"));
    ASSERT_EQ(log_->entries.size(), c.lineName ? 1u : 0u);
    if (c.lineName) {
      EXPECT_EQ(log_->entries[0].level, 0);
      // rfind() with position 0 can match only at the very start, so this is a prefix test. The
      // rest of the text is pinned in DebugLineText.
      EXPECT_EQ(log_->entries[0].message.rfind(std::string("统计---[") + c.lineName + "]\n", 0), 0u);
    }
  }
  // An empty name, a name outside the table and the gesture path call leave no record.
  S::zqr_verifyWithName("");
  S::zqr_evaluateWithName("NotInTheTable");
  S::zqr_gesturePathShow(true);
  EXPECT_THAT(records(), IsEmpty());
}

TEST_F(ZQRStatisticTest, DebugLineText) {
  S::zqr_exposeName("WelcomPageShow");
  ASSERT_EQ(log_->entries.size(), 1u);
  // A logged-out session still sends uid, as an empty text, and the first exposure adds no from.
  // The space after the event name belongs to the format.
  EXPECT_EQ(log_->entries[0].message,
            "统计---[WelcomPageShow]\n事件: expose \nwidgetId: 0\nEvent参数: {\"idfv\":\"VENDOR-1\",\"uid\":\"\"}");
}

TEST_F(ZQRStatisticTest, PageStartAndEndAreGatedByTheNameOnly) {
  S::zqr_pageStartWithName("ZQRMineViewController", {{"p", "1"}});
  S::zqr_pageEndWithName("ZQRMineViewController");
  S::zqr_pageStartWithName("NotInTheTable");
  auto got = records();
  EXPECT_EQ(trackerLogged("reportEvt:"), 2u);
  EXPECT_EQ(trackerLogged("reportApp:"), 2u) << "each page record also reports the app record";
  EXPECT_EQ(log_->entries.size(), 2u);
  std::vector<std::string> kinds;
  // App records may or may not come along, so they get a kind of their own and the counts below
  // look at the page events alone.
  for (const auto& r : got) kinds.push_back(r.type == 5 ? r.event.event_id() : "app");
  // The app record goes only when it has actions to report.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].event.event_id(), "pagestart");
  // The table decides whether a page record goes out, but the id found there is not sent:
  // widget_id stays empty.
  EXPECT_EQ(got[0].event.widget_id(), "");
  EXPECT_EQ(got[0].prop("p"), "1");
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pageend"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pagestart"), 1);
}

// The value is seconds times 1000, rounded: 0.0125 gives 12.5 and so 13, 0.0124 gives 12.4 and so
// 12. Finite values too large for 64 unsigned bits stop at 18446744073709551615, whereas infinity,
// NaN and negative values read as 0.
TEST_F(ZQRStatisticTest, DurationIsRoundedHalfUpAndNeverNegative) {
  const std::pair<double, const char*> rows[] = {
      {0.0125, "13 ms"},
      {0.0124, "12 ms"},
      {0, "0 ms"},
      {-1, "0 ms"},
      {std::nan(""), "0 ms"},
      {std::numeric_limits<double>::infinity(), "0 ms"},
      {1e300, "18446744073709551615 ms"},
      {2.5, "2500 ms"},
  };
  for (const auto& [seconds, text] : rows) EXPECT_EQ(S::durationText(seconds), text) << seconds;
}

TEST_F(ZQRStatisticTest, RequestDurationHidesTheTokenQueryAndFragment) {
  // uid is filled only for a logged-in session, so the flag has to be set for u-1 to show up.
  session_->loggedIn = true;
  session_->token = "tk123";
  session_->uid = "u-1";
  S::share()->zqr_requestDurationWithUrl("https://h/api/x/v1/d/tk123?token=tk123#f", 0.0125);
  auto got = records();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].event.event_id(), "response");
  EXPECT_EQ(got[0].prop("url"), "https://h/api/x/v1/d/***");
  EXPECT_EQ(got[0].prop("duration"), "13 ms");
  EXPECT_EQ(got[0].prop("uid"), "u-1");
  EXPECT_EQ(trackerLogged("reportApp:"), 1u);
  ASSERT_FALSE(log_->entries.empty());
  EXPECT_EQ(log_->entries.back().message.find("tk123"), std::string::npos);
}

TEST_F(ZQRStatisticTest, RequestCoreReportsThroughTheInstalledFacade) {
  network::setRequestStatistics(S::share());
  // The network layer knows just the installed interface, so this call takes the way a real
  // request takes. The installation is process-wide and is undone before the checks.
  network::requestStatistics().zqr_requestDurationWithUrl("https://h/api/y", 0.002);
  network::setRequestStatistics(nullptr);
  auto got = records();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].prop("url"), "https://h/api/y");
  EXPECT_EQ(got[0].prop("duration"), "2 ms");
}

#ifdef QORFINITY_DEVELOPER_TOOLS
TEST_F(ZQRStatisticTest, ARequestThroughTheCoreIsRecorded) {
  auto server = qf::testing::LoopbackServer::http();
  server->route("/api/ping/", qf::testing::Reply::text(R"({"code":0})", "application/json"));
  changeSettings([&](platform::AppSettings& s) { s.hosts.production = server->hostAndPort(); });
  auto environment = std::make_shared<ZQRConstant>();
  environment->setBool_auth_ssl_certificate(false);
  network::setServerConfig(environment);
  network::setRequestStatistics(S::share());
  int calls = 0;
  network::ZQRNetworkManager::getRequestWithUrl("api/ping/", nlohmann::json::object(), false,
                                                model::ZQRModelClass::of<model::ZQRNetworkModel>(),
                                                [&](bool, std::shared_ptr<model::ZQRNetworkModel>) { ++calls; });
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return calls > 0; }));
  // Both process-wide settings are cleared before the first ASSERT, which would leave the function
  // and skip anything after it.
  network::setRequestStatistics(nullptr);
  network::setServerConfig(nullptr);
  std::vector<Record> responses;
  for (auto& r : records()) {
    if (r.type == 5 && r.event.event_id() == "response") responses.push_back(r);
  }
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].prop("url"), "http://" + server->hostAndPort() + "/api/ping/");
  EXPECT_NE(responses[0].prop("duration").find(" ms"), std::string::npos);
}
#endif

TEST_F(ZQRStatisticTest, UidFollowsTheSession) {
  session_->uid = "u-7";
  S::zqr_exposeName("WelcomPageShow");
  session_->loggedIn = true;
  S::zqr_exposeName("WelcomPageShow");
  auto got = records();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].prop("uid"), "");
  EXPECT_EQ(got[1].prop("uid"), "u-7");
  EXPECT_EQ(got[1].prop("idfv"), "VENDOR-1");
}

TEST_F(ZQRStatisticTest, DeviceIdentifierSurvivesANewVendorIdentifier) {
  EXPECT_EQ(S::share()->idfv(), "VENDOR-1");
  EXPECT_EQ(keychain_->items[S::kIdfvKey], "VENDOR-1");
  // From here the device would give VENDOR-2, but the value stored in the keychain earlier wins
  // after a restart.
  platform::Device::current().setVendorIdentifier("VENDOR-2");
  restart();
  EXPECT_EQ(S::share()->idfv(), "VENDOR-1");

  // The second value is not valid UTF-8. Either one is replaced by the present vendor identifier,
  // and the replacement is written back to the keychain.
  for (const std::string& bad : {std::string(), std::string("\xff\xfe")}) {
    keychain_->items[S::kIdfvKey] = bad;
    restart();
    EXPECT_EQ(S::share()->idfv(), "VENDOR-2") << "an unusable item counts as empty";
    EXPECT_EQ(keychain_->items[S::kIdfvKey], "VENDOR-2");
  }
}

TEST_F(ZQRStatisticTest, StartIdChangeIsRecordedOnceWhenTheDevicePartChanges) {
  auto& defaults = platform::UserDefaults::standard();
  // The device part is what stands before the first underscore, and it is this part that is
  // stored.
  const std::string current = olvan_->getStartId().substr(0, olvan_->getStartId().find('_'));
  ASSERT_FALSE(current.empty());

  S::startIdChangeReport();
  EXPECT_EQ(defaults.stringForKey(S::kStartIdKey), current);
  EXPECT_THAT(records(), IsEmpty()) << "the first run stores silently";

  S::startIdChangeReport();
  EXPECT_THAT(records(), IsEmpty()) << "an equal part records nothing";

  defaults.setString(S::kStartIdKey, "OLD-DEVICE");
  S::startIdChangeReport();
  // The first of the two calls stores the new part, so the second finds them equal and one record
  // remains.
  S::startIdChangeReport();
  auto got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.event_id(), "start_id_changed");
  EXPECT_EQ(got[0].prop("old_id"), "OLD-DEVICE");
  EXPECT_EQ(got[0].prop("new_id"), current);
  EXPECT_EQ(defaults.stringForKey(S::kStartIdKey), current);
}

TEST_F(ZQRStatisticTest, WithoutATrackerNothingIsRecordedOrStored) {
  S::setTracker(nullptr);
  tracker::Olvan::resetShared();
  EXPECT_EQ(S::start_id(), "");
  S::startIdChangeReport();
  S::zqr_exposeName("WelcomPageShow");
  S::run();
  // The key must stay absent, since its absence is what makes a later run count as the first one.
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(S::kStartIdKey));
  EXPECT_TRUE(log_->entries.empty());
  EXPECT_THAT(records(), IsEmpty());
}

TEST_F(ZQRStatisticTest, ConfigSetsUpTheTrackerAndReportsFiveSecondsLater) {
  S::config();
  EXPECT_EQ(tracker::kitRegion(), "CN");
  EXPECT_EQ(olvan_->getAppwithStr(S::kAppName)->getAppVersion(), network::Functions::appShortVersion());
  // 4.9 s stays short of the five-second delay and the further 0.2 s passes it, at 5.1 s.
  advance(4.9);
  EXPECT_TRUE(log_->entries.empty());
  advance(0.2);
  ASSERT_EQ(log_->entries.size(), 1u) << "first run: the start id is stored silently, then the device report";
  EXPECT_EQ(log_->entries[0].message.rfind("统计---[device]", 0), 0u);
  EXPECT_TRUE(platform::UserDefaults::standard().stringForKey(S::kStartIdKey)) << "the start id was looked at first";
  auto got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.event_id(), "device");
  EXPECT_EQ(got[0].prop("device"), network::Functions::iphoneType());
  EXPECT_EQ(got[0].prop("version"), network::Functions::phoneVersion());
}

TEST_F(ZQRStatisticTest, ConfigMakesTheSharedTrackerOfAreaZero) {
  S::setTracker(nullptr);
  tracker::Olvan::resetShared();
  // Set to another area first, so that the 0 read back must come from config().
  tracker::setArea(3);
  S::config();
  EXPECT_NE(tracker::Olvan::sharedOlvan(), nullptr);
  EXPECT_EQ(tracker::kitArea(), 0);
}

TEST_F(ZQRStatisticTest, RunAndExitReportTheAppRecord) {
  S::run();
  auto got = records();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].type, 4);
  EXPECT_EQ(got[0].prop("channel"), "appStore");
  std::vector<std::string> actions;
  for (const auto& a : got[0].app.actions()) actions.push_back(a.action_name());
  EXPECT_THAT(actions, ElementsAre("run", "ready"));
  EXPECT_TRUE(log_->entries.empty()) << "run and exit write no debug line";

  S::exit();
  got = records();
  ASSERT_EQ(got.size(), 1u);
  actions.clear();
  for (const auto& a : got[0].app.actions()) actions.push_back(a.action_name());
  EXPECT_THAT(actions, ElementsAre("exit"));
}

TEST_F(ZQRStatisticTest, WalletNotificationsAreRecordedOnTheMainQueue) {
  struct Case {
    const char* notification;
    const char* widgetId;
    const char* eventId;
    const char* target;  // "tar_page", or nullptr
  };
  const Case cases[] = {
      {"ZQRWalletExposeNoticefication", "4", "expose", nullptr},
      {"ZQRWalletBankSelectClickNoticefication", "4.1", "click", "4.2.1"},
      {"ZQRWalletPassWordVerifyNoticefication", "4.2", "verify", nullptr},
      {"ZQRWalletSMSExposeNoticefication", "4.3", "expose", nullptr},
      {"ZQRWalletSMSClcickNoticefication", "4.3.1", "click", "4.6.1"},
      {"ZQRWalletSelectbankExposNoticefication", "4.2.1", "expose", nullptr},
      {"ZQRWalletSelectbankCellClickNoticefication", "4.2.2", "click", "4"},
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notification);
    // Object and user info are filled on purpose with values the record does not show; it follows
    // from the notification's name alone.
    center.post(c.notification, std::any(std::string("an object the handler ignores")), {{"info", 1}});
    EXPECT_TRUE(log_->entries.empty()) << "nothing before the main queue runs";
    auto got = records();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event.widget_id(), c.widgetId);
    EXPECT_EQ(got[0].event.event_id(), c.eventId);
    if (c.target) {
      EXPECT_EQ(got[0].prop("tar_page"), c.target);
    }
    // The handler's debug line must go, or the check for an empty log would fail in the next row.
    log_->entries.clear();
  }

  // Posted from another thread, the event still waits for the main queue: after join() the log is
  // empty and the record appears only with records().
  std::thread poster([&] { center.post("ZQRWalletExposeNoticefication"); });
  poster.join();
  EXPECT_TRUE(log_->entries.empty());
  auto got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event.widget_id(), "4");
}

TEST_F(ZQRStatisticTest, WidgetNameDefaultsToTheClassName) {
  struct Page {
    std::string className() const { return "ZQRMineViewController"; }
  };
  auto page = std::make_shared<Page>();
  EXPECT_EQ(zqr_widget_name(page), "ZQRMineViewController");
  setZqr_widget_name(page, "IdInviteFriendsShowCount");
  EXPECT_EQ(zqr_widget_name(page), "IdInviteFriendsShowCount");
  // The name set above belongs to that one object, so a second object of the same class still
  // answers with its class name.
  auto other = std::make_shared<Page>();
  EXPECT_EQ(zqr_widget_name(other), "ZQRMineViewController");
  EXPECT_EQ(zqr_widget_name(std::shared_ptr<Page>()), "");
}

}  // namespace
}  // namespace qf::shell::testing
