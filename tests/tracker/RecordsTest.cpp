/*
 * Tests the tracker's record wrappers from two sides: the rules their setters apply, and the
 * protobuf requests the build functions make from the records inside them. Most tests create an
 * OLV_App, make widgets or events from it, set values, then compare getters or the built message.
 * Tables of lambdas run one rule over many inputs or record types. Building an app request empties
 * the app's pending data, while an event or widget can be built again with the same content, so
 * the order of calls matters most in the app tests. Time comes from the main run loop, which tests
 * set or advance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "platform/runtime/RunLoop.h"
#include "tests/tracker/RecordTestUtil.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/App.h"
#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgBuild.h"
#include "tracker/OLV_Action.h"
#include "tracker/OLV_App.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_Ver.h"
#include "tracker/OLV_VideoPlay.h"
#include "tracker/OLV_Widget.h"

namespace qf::tracker::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class RecordsTest : public TrackerFixture {};

// The text is the numbers joined by dots, followed directly by the build or free text. Printing
// something does not make a version valid: "1.-1.0" and "b" both give text, yet hasRequiredFields
// is false for them because a number is negative.
TEST_F(RecordsTest, VersionTextAndValidity) {
  struct Case {
    const char* name;
    std::function<void(OLV_Ver&)> set;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"default", [](OLV_Ver&) {}, "", false},
      {"numbers", [](OLV_Ver& v) { v.setVersion(1, 2, 3); }, "1.2.3", true},
      {"text", [](OLV_Ver& v) { v.setVersion("2.3.1"); }, "2.3.1", true},
      {"empty text", [](OLV_Ver& v) { v.setVersion(""); }, "", false},
      {"build", [](OLV_Ver& v) { v.setVersion(1, 2, 3, "rc1"); }, "1.2.3rc1", true},
      {"negative minor", [](OLV_Ver& v) { v.setVersion(1, -1, 0); }, "1.-1.0", false},
      {"negative major hides numbers", [](OLV_Ver& v) { v.setVersion(-1, 2, 3, "b"); }, "b", false},
      {"numbers over text",
       [](OLV_Ver& v) {
         // The numeric setter keeps text set earlier, and toString adds it without a separator:
         // "1.2.3" followed by "2.3.1" gives "1.2.32.3.1".
         v.setVersion("2.3.1");
         v.setVersion(1, 2, 3);
       },
       "1.2.32.3.1", true},
      {"text clears numbers and build",
       [](OLV_Ver& v) {
         // The order is reversed here: the text setter drops the numbers and the build, so nothing
         // of "4.5.6b7" is left beside "9".
         v.setVersion(4, 5, 6, "b7");
         v.setVersion("9");
       },
       "9", true},
  };
  for (const auto& c : cases) {
    OLV_Ver v;
    c.set(v);
    EXPECT_EQ(v.toString(), c.text) << c.name;
    EXPECT_EQ(v.hasRequiredFields(), c.valid) << c.name;
  }
}

// Setters on a wrapper without a record are ignored, and getters give empty or zero values. A
// default OLV_Ver does have a record, as the test above relies on, so it must be detached with
// setMpver({}); a default OLV_Action or OLV_App starts without one.
TEST_F(RecordsTest, WrappersWithoutRecordDoNothing) {
  OLV_Ver version;
  version.setMpver({});
  version.setVersion(1, 2, 3);
  version.setVersion("x");
  EXPECT_EQ(version.toString(), "");
  EXPECT_FALSE(version.hasRequiredFields());

  OLV_Action action;
  action.setDes("d");
  action.addProp("k", "v");
  EXPECT_EQ(action.getTime(), 0);
  EXPECT_EQ(action.getAction(), "");
  EXPECT_EQ(action.getDes(), "");

  OLV_App app;
  app.run();
  app.addPropwithStr("k", "v");
  EXPECT_EQ(app.getId(), "");
  EXPECT_TRUE(app.getActs().empty());
  // Factories of an app with no record still give working, empty records.
  auto event = app.createEventwithStr("e");
  // Empty text from a getter could also mean that there is no record behind it, so the record
  // itself is checked first.
  ASSERT_TRUE(event->mpevt());
  EXPECT_EQ(event->getAppVersion(), "");

  // A version wrapper that designates nothing stands for a default version.
  auto orphanVersion = std::make_shared<OLV_Ver>();
  orphanVersion->setMpver({});
  auto fromOrphan = OLV_Event::initEvent("a", "r", orphanVersion, 0);
  EXPECT_EQ(fromOrphan->getAppVersion(), "");
  // A null version pointer is accepted as well and gives the same empty version text as a detached
  // wrapper.
  auto fromNull = OLV_Widget::initWidget("a", "r", nullptr, "w");
  EXPECT_EQ(fromNull->getAppVersion(), "");
}

TEST_F(RecordsTest, ActionKeepsFirstValueAndStamp) {
  // The clock is set before the action is created, so that its stamp is known exactly. The half
  // second shows that the stamp is in milliseconds and keeps the fraction: 1700000000.5 s becomes
  // 1700000000500.
  platform::RunLoop::main().setWallSeconds(1'700'000'000.5);
  auto action = OLV_Action::initAct("tap");
  action->addProp("k", "a");
  // Properties and the description follow opposite rules: a second addProp under the same key is
  // ignored, while a second setDes replaces the first.
  action->addProp("k", "b");
  action->setDes("first");
  action->setDes("second");
  EXPECT_EQ(action->getAction(), "tap");
  EXPECT_EQ(action->getDes(), "second");
  EXPECT_EQ(action->getTime(), 1'700'000'000'500);
  EXPECT_EQ(action->mpact()->props.at("k"), "a");
}

// One rule table over every record with properties.
struct PropTarget {
  std::string name;
  // Adds a property under a text key chosen by the caller.
  std::function<void(const std::string&, const std::string&)> free;
  // Adds a property under the key found at an index of the key table.
  std::function<void(int32_t, const std::string&)> table;
  // Reads the record's current properties at each call, so it sees what the two setters above have
  // done.
  std::function<std::map<std::string, std::string>()> props;
};

// Makes new, empty records at each call. The lambdas hold the shared pointers by value, which
// keeps the records alive after this function returns, and they hide the differing method names of
// the wrappers. A new record type with properties should get a row here to be held to the same
// rules.
std::vector<PropTarget> propTargets() {
  auto app = OLV_App::initAppwithStr("host");
  auto widget = app->createWidget("w");
  auto event = app->createEventwithStr("e");
  auto video = app->createVideoPlay();
  auto music = app->createMusicPlay();
  return {
      {"app", [app](auto& k, auto& v) { app->addPropwithStr(k, v); },
       [app](int32_t i, auto& v) { app->addPropwithEnum(i, v); }, [app] { return app->getProps(); }},
      {"widget", [widget](auto& k, auto& v) { widget->addPropwithStr(k, v); },
       [widget](int32_t i, auto& v) { widget->addPropwitEnum(i, v); }, [widget] { return widget->getProps(); }},
      {"event", [event](auto& k, auto& v) { event->addPropwithStr(k, v); },
       [event](int32_t i, auto& v) { event->addPropwitEnum(i, v); }, [event] { return event->getProps(); }},
      {"video", [video](auto& k, auto& v) { video->addPropwithStr(k, v); },
       [video](int32_t i, auto& v) { video->addPropwithEnum(i, v); }, [video] { return video->getProps(); }},
      {"music", [music](auto& k, auto& v) { music->addPropwithStr(k, v); },
       [music](int32_t i, auto& v) { music->addPropwitEnum(i, v); }, [music] { return music->getProps(); }},
  };
}

// A free text key that matches a reserved word exactly, case included, is stored with an "ERR:"
// prefix, while table keys are stored plain. Writing a free text key again replaces its value;
// writing a table key again keeps the first.
TEST_F(RecordsTest, PropertyRulesAcrossRecords) {
  struct Step {
    // Selects the setter: true uses index and ignores key, false uses key and ignores index.
    bool table;
    std::string key;
    int32_t index;
    std::string value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::map<std::string, std::string> expected;
  };
  // In "both forms side by side" the free "from" is stored as "ERR:from" and index 3 as "from", so
  // neither touches the other. In "key out of range" indexes 34 and -1 both give the empty key;
  // the first table value wins, so "x" stays and "y" is dropped.
  const std::vector<Case> cases = {
      {"free text kept", {{false, "uid", 0, "1"}}, {{"uid", "1"}}},
      {"reserved free text marked", {{false, "url", 0, "u"}}, {{"ERR:url", "u"}}},
      {"case-sensitive", {{false, "URL", 0, "u"}}, {{"URL", "u"}}},
      {"reserved spelling", {{false, "searchEngine", 0, "s"}}, {{"ERR:searchEngine", "s"}}},
      {"table spelling is free", {{false, "searchEgine", 0, "s"}}, {{"searchEgine", "s"}}},
      {"table key plain", {{true, "", 3, "p"}}, {{"from", "p"}}},
      {"both forms side by side", {{false, "from", 0, "a"}, {true, "", 3, "b"}}, {{"ERR:from", "a"}, {"from", "b"}}},
      {"free text replaces", {{false, "uid", 0, "1"}, {false, "uid", 0, "2"}}, {{"uid", "2"}}},
      {"table first wins", {{true, "", 0, "1"}, {true, "", 0, "2"}}, {{"url", "1"}}},
      {"table row 2", {{true, "", 2, "x"}}, {{"searchEgine", "x"}}},
      {"key out of range", {{true, "", 34, "x"}, {true, "", -1, "y"}}, {{"", "x"}}},
  };
  for (const auto& c : cases) {
    // The targets are made anew inside the case loop. If they were shared between cases, earlier
    // properties would remain in the maps, and table keys already set would refuse their new
    // values.
    for (const auto& target : propTargets()) {
      for (const auto& s : c.steps) {
        if (s.table) {
          target.table(s.index, s.value);
        } else {
          target.free(s.key, s.value);
        }
      }
      EXPECT_EQ(target.props(), c.expected) << c.name << " on " << target.name;
    }
  }
}

TEST_F(RecordsTest, StatsOperationMethodAndChannelKeys) {
  auto app = OLV_App::initAppwithStr("host");
  app->addStatswithStr("load", "1");
  // Unlike addPropwithStr, the stats form keeps the first value, so "stats_load" stays "1".
  app->addStatswithStr("load", "2");
  // The reserved word is marked in front of the whole key, giving "ERR:stats_from", while index 0
  // below gives a plain "stats_url".
  app->addStatswithStr("from", "3");
  app->addStatswithEnum(0, "4");
  app->setChannel("");
  app->setChannel("appStore");
  app->setChannel("other");
  app->setStartFrom("push");
  app->addPropwithStr("channel", "free");  // the free form replaces
  EXPECT_EQ(app->getProps(), (std::map<std::string, std::string>{{"ERR:stats_from", "3"},
                                                                  {"channel", "free"},
                                                                  {"startFrom", "push"},
                                                                  {"stats_load", "1"},
                                                                  {"stats_url", "4"}}));

  auto event = app->createEventwithStr("e");
  event->setOperationMethod(2);
  event->setOperationMethod(1);
  auto outOfRange = app->createEventwithStr("e");
  // Index 0 has no method name, but the key is still written with an empty value, so at("op")
  // finds it and does not throw.
  outOfRange->setOperationMethod(0);
  EXPECT_EQ(event->getProps().at("op"), "slide");
  EXPECT_EQ(outOfRange->getProps().at("op"), "");
}

// Builds straight from the wrapped record, which must exist because it is dereferenced. The event
// is left as it was, so a test can build it more than once.
msg::EventRequest buildEvent(const std::shared_ptr<OLV_Event>& event) {
  msg::EventRequest request;
  build::eventRequest(*event->mpevt(), &request);
  return request;
}

TEST_F(RecordsTest, EventBuildFields) {
  // These values are never passed to the app or the event; they reach the request from the kit as
  // start_id and hardware_type.
  setKitStartId("AUID_1000");
  setKitDeviceModel("iPhone");
  auto app = OLV_App::initAppwithStr("host");

  // Index 69 has no event name. The id is still sent as an empty string, whereas widget, push id
  // and result, which were never given, are left out altogether.
  auto outOfTable = app->createEventwithEnum(69);
  auto r = buildEvent(outOfTable);
  EXPECT_TRUE(r.has_event_id());
  EXPECT_EQ(r.event_id(), "");
  EXPECT_FALSE(r.has_widget_id());
  EXPECT_FALSE(r.has_push_id());
  EXPECT_FALSE(r.has_result());
  EXPECT_EQ(r.app_id(), "host");
  EXPECT_EQ(r.start_id(), "AUID_1000");
  EXPECT_EQ(r.hardware_type(), "iPhone");
  EXPECT_EQ(r.current_time(), static_cast<uint64_t>(outOfTable->getTimestamp()));

  struct ResultCase {
    int32_t result;
    bool present;
    std::string name;
  };
  // Of these values only -1 leaves the result out. The others write the field, with an empty name
  // when the number has none: 0 gives "Success", while 3 and -2 give "".
  for (const auto& c : {ResultCase{-1, false, ""}, ResultCase{0, true, "Success"}, ResultCase{2, true, "Canceled"},
                        ResultCase{3, true, ""}, ResultCase{-2, true, ""}}) {
    auto e = app->createEventwithEnum(1);
    e->setResult(c.result);
    auto req = buildEvent(e);
    EXPECT_EQ(req.has_result(), c.present) << c.result;
    EXPECT_EQ(req.result(), c.name) << c.result;
    EXPECT_EQ(req.event_id(), "click");
  }

  // An event made from a widget carries that widget's id, unlike the events above that came from
  // the app.
  auto pushed = app->createWidget("page")->createEventwithEnum(0);
  pushed->setPushId("p1");
  auto req = buildEvent(pushed);
  EXPECT_EQ(req.widget_id(), "page");
  EXPECT_EQ(req.push_id(), "p1");
  EXPECT_EQ(req.event_id(), "expose");
}

// The wire order is app_version when there is one, app_run_id, the event's own properties, then
// the common keys. The first event has no version, so its list starts with app_run_id.
TEST_F(RecordsTest, EventPropertyOrder) {
  setKitSessionId("S1");
  setKitRegion("CN");
  auto app = OLV_App::initAppwithStr("host");
  auto plain = app->createEventwithStr("e");
  EXPECT_THAT(propKeys(buildEvent(plain)),
              ElementsAre("app_run_id", "olvan_version", "olvan_sessionId", "olvan_area", "olvan_domain",
                          "olvan_region"));

  // The version has to be set before the event is created, because the event takes its copy then.
  app->getVersion()->setVersion("7.1");
  auto event = app->createEventwithStr("e");
  // Added in reverse order on purpose: own properties go out sorted by key, so "alpha" comes
  // before "zeta".
  event->addPropwithStr("zeta", "z");
  event->addPropwithStr("alpha", "a");
  auto r = buildEvent(event);
  EXPECT_THAT(propKeys(r), ElementsAre("app_version", "app_run_id", "alpha", "zeta", "olvan_version",
                                       "olvan_sessionId", "olvan_area", "olvan_domain", "olvan_region"));
  EXPECT_EQ(propValue(r, "app_version"), "7.1");
  EXPECT_EQ(propValue(r, "app_run_id"), app->getRunId());
  // Run id and app id are both plain strings, so this catches one being filled in from the other.
  EXPECT_NE(event->getAppRunId(), event->getAppId());
  EXPECT_EQ(propValue(r, "olvan_sessionId"), "S1");
  EXPECT_EQ(propValue(r, "olvan_region"), "CN");

  // The event copied the version: a later change does not reach it.
  app->getVersion()->setVersion("8.0");
  EXPECT_EQ(propValue(buildEvent(event), "app_version"), "7.1");
}

TEST_F(RecordsTest, WidgetBuildAndItsEvents) {
  auto app = OLV_App::initAppwithStr("host");
  auto noVersion = app->createWidget("");
  msg::WidgetRequest empty;
  build::widgetRequest(*noVersion->mpwdt(), &empty);
  // An empty widget id is still written, so the field is present with no text.
  EXPECT_TRUE(empty.has_widget_id());
  EXPECT_EQ(empty.widget_id(), "");

  struct Case {
    const char* name;
    std::function<void(OLV_Ver&)> set;
    std::string eventVersion;
  };
  // The version travels from app to widget to event. A version never set leaves app_version out,
  // but "1.-1.0", which hasRequiredFields rejects on the app's version, is still sent by the
  // event.
  const Case cases[] = {
      {"never set", [](OLV_Ver&) {}, "<absent>"},
      {"valid numbers", [](OLV_Ver& v) { v.setVersion(1, 2, 3); }, "1.2.3"},
      {"text", [](OLV_Ver& v) { v.setVersion("2.3.1"); }, "2.3.1"},
      {"invalid numbers remade valid", [](OLV_Ver& v) { v.setVersion(1, -1, 0); }, "1.-1.0"},
  };
  for (const auto& c : cases) {
    // A separate app for each case keeps one case's version from reaching the next.
    auto owner = OLV_App::initAppwithStr("host");
    c.set(*owner->getVersion());
    auto widget = owner->createWidget("w1");
    auto event = widget->createEventwithEnum(0);
    auto r = buildEvent(event);
    EXPECT_EQ(propValue(r, "app_version"), c.eventVersion) << c.name;
    EXPECT_EQ(r.widget_id(), "w1") << c.name;
    EXPECT_EQ(r.event_id(), "expose") << c.name;
  }

  // The version is set before the second widget is created, so that its request starts with
  // app_version.
  app->getVersion()->setVersion("3.0");
  auto widget = app->createWidget("w2");
  widget->addPropwithStr("b", "2");
  widget->addPropwitEnum(0, "u");
  msg::WidgetRequest r;
  build::widgetRequest(*widget->mpwdt(), &r);
  EXPECT_EQ(r.app_id(), "host");
  EXPECT_EQ(r.widget_id(), "w2");
  EXPECT_THAT(propKeys(r), ElementsAre("app_version", "app_run_id", "b", "url", "olvan_version", "olvan_sessionId",
                                       "olvan_area", "olvan_domain", "olvan_region"));
  // Reported twice, the widget sends its properties twice.
  msg::WidgetRequest again;
  build::widgetRequest(*widget->mpwdt(), &again);
  EXPECT_EQ(propValue(again, "b"), "2");
}

// Returns the request and reports through `built` whether there was anything to send. Each call
// takes the pending data out of the app, so calling it twice is not the same as calling it once.
msg::AppRequest buildApp(const std::shared_ptr<OLV_App>& app, bool* built) {
  msg::AppRequest request;
  *built = build::appRequest(*app->mpapp(), &request);
  return request;
}

TEST_F(RecordsTest, AppBuildsOnlyWhatIsPending) {
  struct Case {
    const char* name;
    std::function<void(OLV_App&)> set;
    bool built;
  };
  // A signed user, a store, an action or a property makes a report due. Empty user and channel
  // values do not, and neither does a version alone, which only goes along with a report that is
  // due for another reason.
  const Case cases[] = {
      {"nothing", [](OLV_App&) {}, false},
      {"user", [](OLV_App& a) { a.setSignedUserId("u1"); }, true},
      {"empty user", [](OLV_App& a) { a.setSignedUserId(""); }, false},
      {"store", [](OLV_App& a) { a.setAppStore(99); }, true},
      {"action", [](OLV_App& a) { a.deactive("why"); }, true},
      {"property", [](OLV_App& a) { a.addStatswithStr("k", "v"); }, true},
      {"empty channel", [](OLV_App& a) { a.setChannel(""); }, false},
      {"version only", [](OLV_App& a) { a.getVersion()->setVersion("1.0"); }, false},
  };
  for (const auto& c : cases) {
    auto app = OLV_App::initAppwithStr("host");
    c.set(*app);
    bool built = false;
    auto r = buildApp(app, &built);
    EXPECT_EQ(built, c.built) << c.name;
    // Starts as true so that the check below passes only if the second build really writes false.
    bool again = true;
    buildApp(app, &again);
    EXPECT_FALSE(again) << c.name << ": a built report empties the record";
  }

  auto store = OLV_App::initAppwithStr("host");
  // Store 99 has no name, yet setting it counts as pending and the field is sent empty.
  store->setAppStore(99);
  bool built = false;
  auto r = buildApp(store, &built);
  EXPECT_TRUE(r.has_app_store());
  EXPECT_EQ(r.app_store(), "");
}

// Follows one app through several reports. Each build holds only what was added since the build
// before it, so moving a call across a buildApp changes which report it appears in.
TEST_F(RecordsTest, AppLifecycleReports) {
  auto app = OLV_App::initAppwithStr("QorfinityTradeIOS");
  app->setChannel("appStore");
  app->run();
  app->ready();
  bool built = false;
  auto first = buildApp(app, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(first.actions_size(), 2);
  EXPECT_EQ(first.actions(0).action_name(), "run");
  EXPECT_EQ(first.actions(1).action_name(), "ready");
  // An action without a description leaves the field out instead of sending empty text.
  EXPECT_FALSE(first.actions(0).has_action_des());
  EXPECT_EQ(first.app_id(), "QorfinityTradeIOS");
  EXPECT_FALSE(first.has_app_version());
  // In an app report the record's own properties come before app_run_id; in events and widgets
  // they come after it.
  EXPECT_THAT(propKeys(first), ElementsAre("channel", "app_run_id", "olvan_version", "olvan_sessionId", "olvan_area",
                                           "olvan_domain", "olvan_region"));
  EXPECT_TRUE(app->getProps().empty());
  EXPECT_TRUE(app->getActs().empty());

  buildApp(app, &built);
  EXPECT_FALSE(built);

  // Time is moved on so that the exit action gets a later stamp than run.
  platform::RunLoop::main().advance(5);
  app->exit();
  auto second = buildApp(app, &built);
  ASSERT_TRUE(built);
  ASSERT_EQ(second.actions_size(), 1);
  EXPECT_EQ(second.actions(0).action_name(), "exit");
  // The report's own time stays the same from one report to the next, as does the run id; only the
  // times of the actions move on.
  EXPECT_EQ(second.current_time(), first.current_time());
  EXPECT_EQ(propValue(second, "app_run_id"), propValue(first, "app_run_id"));
  EXPECT_GT(second.actions(0).current_time(), first.actions(0).current_time());

  // One call sets the signed user and adds an action with the id as its description, so "u9"
  // appears twice in the report.
  app->login("u9");
  auto login = buildApp(app, &built);
  ASSERT_TRUE(built);
  EXPECT_EQ(login.user_id(), "u9");
  EXPECT_EQ(login.actions(0).action_name(), "login");
  EXPECT_EQ(login.actions(0).action_des(), "u9");
  buildApp(app, &built);
  EXPECT_FALSE(built);

  app->logout();
  auto logout = buildApp(app, &built);
  ASSERT_TRUE(built);
  // Logout clears the signed user, so user_id is absent, but the action still names who left. The
  // id must therefore be read for the description before it is cleared.
  EXPECT_FALSE(logout.has_user_id());
  EXPECT_EQ(logout.actions(0).action_name(), "logout");
  EXPECT_EQ(logout.actions(0).action_des(), "u9");
  EXPECT_EQ(app->getSignedUserId(), "");

  app->getVersion()->setVersion("5.2.0");
  // A version alone makes no report due, so run() is needed to give this build something to send.
  app->run();
  auto versioned = buildApp(app, &built);
  EXPECT_EQ(propValue(versioned, "app_version"), "5.2.0");
}

TEST_F(RecordsTest, AppNamesAndRunIds) {
  EXPECT_EQ(OLV_App::initAppwithStr("QorfinityTradeIOS")->getId(), "QorfinityTradeIOS");
  // Both names come from the tables themselves, so the test still holds if a row's text changes.
  // Given as free text they are marked with "ERR:"; chosen by index they are used plain.
  const std::string appName = tables::appName(0);
  const std::string systemName = tables::systemApp(5);
  EXPECT_EQ(OLV_App::initAppwithStr(appName)->getId(), "ERR:" + appName);
  EXPECT_EQ(OLV_App::initAppwithStr(systemName)->getId(), "ERR:" + systemName);
  EXPECT_EQ(OLV_App::initAppwithEnum(0)->getId(), appName);
  EXPECT_EQ(OLV_App::initAppwithQuorUI(5)->getId(), systemName);
  // An index without a name gives an empty id, not an error.
  EXPECT_EQ(OLV_App::initAppwithEnum(37)->getId(), "");

  // regex_match needs the whole id to match, so a longer id, lower-case digits or dashes would
  // fail.
  const std::regex hex32("[0-9A-F]{32}");
  auto a = OLV_App::initAppwithStr("x");
  auto b = OLV_App::initAppwithStr("x");
  EXPECT_TRUE(std::regex_match(a->getRunId(), hex32)) << a->getRunId();
  EXPECT_NE(a->getRunId(), b->getRunId());
}

}  // namespace
}  // namespace qf::tracker::testing
