/*
 * Checks how video and music plays turn setters and recorded actions into protobuf requests,
 * calling the builders directly instead of going through the facade. report() yields a request, or
 * nothing when the play holds no news. Building a request also uses up what was pending, so many
 * cases report the same play several times to see what goes once, what is repeated and what
 * triggers a request of its own. Video plays repeat fields such as url and length in later
 * requests, while music plays empty theirs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/tracker/RecordTestUtil.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/MsgBuild.h"
#include "tracker/OLV_Action.h"
#include "tracker/OLV_App.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_Ver.h"
#include "tracker/OLV_VideoPlay.h"
#include "tracker/OLV_Widget.h"

namespace qf::tracker::testing {
namespace {

using ::testing::ElementsAre;
using Props = std::map<std::string, std::string>;

// Both report() overloads change the play they are given, so calling one twice is a test step and
// not a harmless repeat.
class PlayRecordsTest : public TrackerFixture {
 protected:
  // The app handle is released on return, so the play has to manage without the caller holding the
  // app.
  std::shared_ptr<OLV_VideoPlay> newVideo() {
    auto app = OLV_App::initAppwithStr("host");
    app->getVersion()->setVersion("4.0");
    return app->createVideoPlay();
  }
  std::shared_ptr<OLV_MusicPlay> newMusic() {
    auto app = OLV_App::initAppwithStr("host");
    // This version has to survive the release of the app handle: the property test for music finds
    // "4.0" again as app_version.
    app->getVersion()->setVersion("4.0");
    return app->createMusicPlay();
  }
  static std::optional<msg::PlayRequest> report(const std::shared_ptr<OLV_VideoPlay>& play) {
    msg::PlayRequest r;
    // A false return means there is nothing to send. It becomes nullopt, so a test can tell that
    // apart from a request whose fields are merely empty.
    if (!build::playRequest(*play->mpvideoplay(), &r)) return std::nullopt;
    return r;
  }
  static std::optional<msg::MusicPlayRequest> report(const std::shared_ptr<OLV_MusicPlay>& play) {
    msg::MusicPlayRequest r;
    if (!build::musicPlayRequest(*play->mpMusicPlay(), &r)) return std::nullopt;
    return r;
  }
};

TEST_F(PlayRecordsTest, VideoActionOperations) {
  struct Case {
    const char* name;
    std::function<void(OLV_VideoPlay&)> call;
    std::string action;  // "" when nothing is recorded
    // Compared as a sequence, so order counts. The expected keys are in alphabetical order,
    // whatever the order of the call's arguments.
    std::vector<std::pair<std::string, std::string>> props;  // wire order
  };
  // An argument can drop a property or the whole action. midPlay leaves out a value of -1 and
  // records nothing when both are -1, while 0 is a real value. Cause 0, op 0, network 0 and an
  // empty text omit their property, but a start type outside the table, such as 2, keeps the key
  // with an empty value. Positions may be negative: moveTo(1, -2, 0) sends "-2" and no op. Causes
  // go out as table texts, so 7 becomes "10" and 74 becomes "999". For addAction the prg argument
  // 1 beats a "prg" of "99" in the map.
  const Case cases[] = {
      {"launch", [](auto& p) { p.launch(); }, "launch", {}},
      {"startInit", [](auto& p) { p.startInit(); }, "start_init", {}},
      {"midstartInit", [](auto& p) { p.midstartInit(); }, "mid_start_init", {}},
      {"endInit", [](auto& p) { p.endInit(); }, "end_Init", {}},
      {"startUserCenter", [](auto& p) { p.startUserCenter(); }, "start_user_center", {}},
      {"endUserCenter", [](auto& p) { p.endUserCenter(); }, "end_user_center", {}},
      {"startTheatreChain", [](auto& p) { p.startTheatreChain(); }, "start_theatre_chain", {}},
      {"endTheatreChain", [](auto& p) { p.endTheatreChain(); }, "end_theatre_chain", {}},
      {"startAD", [](auto& p) { p.startAD(); }, "start_ad", {}},
      {"endAD", [](auto& p) { p.endAD(); }, "end_ad", {}},
      {"startMediaSource", [](auto& p) { p.startMediaSource(); }, "start_media_source", {}},
      {"endMediaSource", [](auto& p) { p.endMediaSource(); }, "end_media_source", {}},
      {"startGslb", [](auto& p) { p.startGslb(); }, "start_gslb", {}},
      {"endGslb", [](auto& p) { p.endGslb(); }, "end_gslb", {}},
      {"startCload", [](auto& p) { p.startCload(); }, "start_cload", {}},
      {"endCload", [](auto& p) { p.endCload(); }, "end_cload", {}},
      {"startPlay", [](auto& p) { p.startPlay(1); }, "start_play", {{"startType", "manual"}}},
      {"startPlay out of table", [](auto& p) { p.startPlay(2); }, "start_play", {{"startType", ""}}},
      {"midPlay progress", [](auto& p) { p.midPlay(30, -1); }, "mid_play", {{"progress", "30"}}},
      {"midPlay start type", [](auto& p) { p.midPlay(-1, 1); }, "mid_play", {{"startType", "manual"}}},
      {"midPlay both", [](auto& p) { p.midPlay(0, 0); }, "mid_play", {{"progress", "0"}, {"startType", "auto"}}},
      {"midPlay neither", [](auto& p) { p.midPlay(-1, -1); }, "", {}},
      {"switch stream by type", [](auto& p) { p.switchBitStreamwithType(112); }, "switch_bitStream",
       {{"bitStream", "mp4_4k_h_h2h65"}}},
      {"switch stream by text", [](auto& p) { p.switchBitStreamwithStr("hd"); }, "switch_bitStream",
       {{"bitStream", "hd"}}},
      {"switch station", [](auto& p) { p.switchStation("s1"); }, "switch_station", {{"stationId", "s1"}}},
      {"switch network", [](auto& p) { p.switchNetworkModel(6); }, "switch_network_model",
       {{"networkModel", "Wifi"}}},
      {"switch network 0", [](auto& p) { p.switchNetworkModel(0); }, "switch_network_model", {}},
      {"heartbeat", [](auto& p) { p.sendHeartbeat(10, 5); }, "heartbeat",
       {{"heartCount", "1"}, {"interval", "5"}, {"prg", "10"}}},
      {"move", [](auto& p) { p.moveTo(1, -2, 0); }, "move_to", {{"from", "1"}, {"to", "-2"}}},
      {"move with op", [](auto& p) { p.moveTo(1, 2, 3); }, "move_to", {{"from", "1"}, {"op", "drag"}, {"to", "2"}}},
      {"buffer", [](auto& p) { p.beginBuffer(5, 2); }, "beginBuffer", {{"cause", "InitPlay"}, {"prg", "5"}}},
      {"buffer no cause", [](auto& p) { p.beginBuffer(5, 0); }, "beginBuffer", {{"prg", "5"}}},
      {"endBuffer", [](auto& p) { p.endBuffer(); }, "endBuffer", {}},
      {"cancel", [](auto& p) { p.cancel(3); }, "cancel", {{"prg", "3"}}},
      {"finish", [](auto& p) { p.finish(); }, "finish", {}},
      {"failed cause", [](auto& p) { p.failedwithCause(1, 7); }, "failed", {{"cause", "10"}, {"prg", "1"}}},
      {"failed no cause", [](auto& p) { p.failedwithCause(1, 0); }, "failed", {{"prg", "1"}}},
      {"failed text", [](auto& p) { p.failedwithStr(1, ""); }, "failed", {{"prg", "1"}}},
      {"failed cause err", [](auto& p) { p.failedwithCauseErr(1, 74, "m"); }, "failed",
       {{"cause", "999"}, {"errMsg", "m"}, {"prg", "1"}}},
      {"failed text err", [](auto& p) { p.failedwithStrErr(1, "c", ""); }, "failed", {{"cause", "c"}, {"prg", "1"}}},
      {"pause", [](auto& p) { p.pause(4); }, "pause", {{"prg", "4"}}},
      {"resume", [](auto& p) { p.resume(-4); }, "resume", {{"prg", "-4"}}},
      {"ext action", [](auto& p) { p.addAction(1, "seek", 20); }, "ext_seek", {{"duration", "20"}, {"prg", "1"}}},
      {"ext action props", [](auto& p) { p.addAction(1, "seek", 20, {{"prg", "99"}, {"x", "y"}}); }, "ext_seek",
       {{"duration", "20"}, {"prg", "1"}, {"x", "y"}}},
      {"start phase", [](auto& p) { p.startPhase("load"); }, "ext_start_load", {}},
      {"end phase", [](auto& p) { p.endPhase("load"); }, "ext_end_load", {}},
  };
  for (const auto& c : cases) {
    // A new play for each case keeps the single-action check valid and makes the heartbeat case
    // start counting at 1.
    auto play = newVideo();
    c.call(*play);
    auto r = report(play);
    // When no action was recorded there must be no request at all, not one with an empty action
    // list.
    if (c.action.empty()) {
      EXPECT_FALSE(r) << c.name;
      continue;
    }
    ASSERT_TRUE(r) << c.name;
    ASSERT_EQ(r->actions_size(), 1) << c.name;
    EXPECT_EQ(r->actions(0).action_name(), c.action) << c.name;
    EXPECT_FALSE(r->actions(0).has_action_des()) << c.name;
    // Pairs in a vector keep the order in which they were sent; a map would hide a wrong one.
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& p : r->actions(0).props()) got.emplace_back(p.key(), p.value());
    EXPECT_EQ(got, c.props) << c.name;
  }
}

TEST_F(PlayRecordsTest, VideoReportSequences) {
  struct Case {
    const char* name;
    // The second argument reports the very play passed as the first, so a case can alternate
    // changes and reports on one object. A failing ASSERT leaves only that case's lambda, and the
    // remaining cases still run.
    std::function<void(OLV_VideoPlay& p, const std::function<std::optional<msg::PlayRequest>()>& report)> run;
  };
  const Case cases[] = {
      {"nothing new after a report",
       [](auto& p, auto& report) {
         p.setVideoId("v1");
         p.launch();
         // The first report uses up the launch action and marks the id as sent, which leaves
         // nothing for the next two.
         ASSERT_TRUE(report());
         EXPECT_FALSE(report());
         EXPECT_FALSE(report());
       }},
      {"same id is nothing new, a new id reports with the current fields",
       [](auto& p, auto& report) {
         p.setVideoId("v1");
         p.setVideoLength(100);
         p.setPlayType(2);
         p.setBitStreamwithType(0);
         p.setUrl("http://v/1");
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(first->type(), "live");
         // Setting the id it already has is no change, so it does not trigger a request.
         p.setVideoId("v1");
         EXPECT_FALSE(report());
         // Only the id is new, yet length, type, stream and url are sent again with it: a video
         // play keeps these fields after a report.
         p.setVideoId("v2");
         auto second = report();
         ASSERT_TRUE(second);
         EXPECT_EQ(second->vid(), "v2");
         EXPECT_EQ(second->length(), 100u);
         EXPECT_EQ(second->type(), "live");
         EXPECT_EQ(second->stream(), "flv_350");
         EXPECT_EQ(second->url(), "http://v/1");
       }},
      {"heartbeats are numbered across reports",
       [](auto& p, auto& report) {
         // The counter belongs to the play and not to the request: three beats go out in the first
         // report, and the one after it is numbered 4.
         p.sendHeartbeat(1, 5);
         p.sendHeartbeat(2, 5);
         p.sendHeartbeat(3, 5);
         ASSERT_TRUE(report());
         p.sendHeartbeat(4, 5);
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(actionProps(r->actions(0)).at("heartCount"), "4");
       }},
      {"from and player version go once",
       [](auto& p, auto& report) {
         // From, player version and user type are used up by the first request, whereas the caller
         // stays and is repeated in the second. As properties, version and user type come ahead of
         // the caller.
         p.setFrom("home");
         p.setPlayerVersion("2.1");
         p.setUserType(3);
         p.setCaller("feed");
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(first->from(), "home");
         EXPECT_EQ(propKeys(*first).at(0), "version");
         EXPECT_EQ(propKeys(*first).at(1), "userType");
         EXPECT_EQ(propKeys(*first).at(2), "caller");
         EXPECT_EQ(propValue(*first, "userType"), "child");
         p.launch();
         auto second = report();
         ASSERT_TRUE(second);
         EXPECT_FALSE(second->has_from());
         // propValue() gives "<absent>" for a missing key, which keeps it distinct from a property
         // sent with an empty value.
         EXPECT_EQ(propValue(*second, "version"), "<absent>");
         EXPECT_EQ(propValue(*second, "userType"), "<absent>");
         EXPECT_EQ(propValue(*second, "caller"), "feed");
       }},
      {"caller alone makes no report",
       [](auto& p, auto& report) {
         p.launch();
         ASSERT_TRUE(report());
         // A caller is carried along but is no reason to send. It waits until finish() gives the
         // play something to report.
         p.setCaller("c");
         EXPECT_FALSE(report());
         p.finish();
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(propValue(*r, "caller"), "c");
       }},
      {"reserved key goes once, sticky keys stay without reporting",
       [](auto& p, auto& report) {
         // A property whose name the record reserves is renamed with "ERR:" and goes out once.
         // "pcode" stays for later requests, and how it is changed matters: setProductCode("p2")
         // triggers a report and replaces "p1", while adding "p3" as a property triggers none.
         p.addPropwithStr("url", "u");
         p.addPropwithStr("pcode", "p1");
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(propValue(*first, "ERR:url"), "u");
         EXPECT_EQ(propValue(*first, "pcode"), "p1");
         EXPECT_FALSE(report());
         p.setProductCode("p2");
         auto second = report();
         ASSERT_TRUE(second) << "a code field is new";
         EXPECT_EQ(propValue(*second, "pcode"), "p2");
         EXPECT_EQ(propValue(*second, "ERR:url"), "<absent>");
         p.addPropwithStr("pcode", "p3");
         EXPECT_FALSE(report()) << "a sticky property alone";
       }},
      {"table property keeps its first value",
       [](auto& p, auto& report) {
         // Number 16 stands for the key "vid". The second value is ignored, so "a" is sent, unlike
         // text keys on a music play, where the later value wins.
         p.addPropwithEnum(16, "a");
         p.addPropwithEnum(16, "b");
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(propValue(*r, "vid"), "a");
       }},
      {"channel travels with every later report",
       [](auto& p, auto& report) {
         // Setting the channel triggers one report. After that it is sent as a property with each
         // request that something else causes, here the pause.
         p.setChannelId("ch");
         ASSERT_TRUE(report());
         EXPECT_FALSE(report());
         p.pause(1);
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(propValue(*r, "channel_id"), "ch");
       }},
      {"length -1 after a reported length",
       [](auto& p, auto& report) {
         p.setVideoLength(100);
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(first->length(), 100u);
         // -1 means no length. Clearing the 100 is not news in itself, but the next request,
         // caused by launch(), omits the field instead of repeating the old value.
         p.setVideoLength(-1);
         EXPECT_FALSE(report());
         p.launch();
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_FALSE(r->has_length());
       }},
      {"network type and auid keep the first value",
       [](auto& p, auto& report) {
         // A report moves both values into lasting properties and empties the fields. Setting them
         // again therefore triggers a second report, but the properties already exist and keep
         // "Wifi" and "A1".
         p.setNetworkModel(6);
         p.setAuid("A1");
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(propValue(*first, "networkType"), "Wifi");
         EXPECT_EQ(propValue(*first, "auid"), "A1");
         p.setNetworkModel(3);
         p.setAuid("A2");
         auto second = report();
         ASSERT_TRUE(second) << "the cleared fields count as new";
         EXPECT_EQ(propValue(*second, "networkType"), "Wifi");
         EXPECT_EQ(propValue(*second, "auid"), "A1");
         EXPECT_EQ(p.getNetworkModel(), "");
       }},
      {"station and live id become sticky properties",
       [](auto& p, auto& report) {
         // The getter is empty after the report because the value now lives on as a property, and
         // the launch request shows it is still sent.
         p.setStation("st");
         p.setLiveId("lv");
         ASSERT_TRUE(report());
         EXPECT_EQ(p.getStation(), "");
         p.launch();
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(propValue(*r, "station"), "st");
         EXPECT_EQ(propValue(*r, "liveId"), "lv");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = newVideo();
    // The closure holds its own shared pointer, so every report of a case works on the same play.
    c.run(*play, [play] { return report(play); });
  }
}

TEST_F(PlayRecordsTest, VideoRequestIdentityAndOrder) {
  auto app = OLV_App::initAppwithStr("host");
  app->getVersion()->setVersion("4.0");
  auto widget = app->createWidget("w");
  // Created through the widget instead of the app, which is how the request gets its widget id.
  auto play = widget->createVideoPlay();
  EXPECT_FALSE(report(play)) << "a fresh play has nothing to report";
  // Added as b then a, but sent as a then b: own properties are sorted by key. The caller goes
  // before them, and the common properties about app, run and session follow in a fixed order.
  play->addPropwithStr("b", "1");
  play->addPropwithStr("a", "2");
  play->setCaller("c");
  auto r = report(play);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->play_id(), play->getId());
  EXPECT_EQ(r->play_id().size(), 32u);
  EXPECT_EQ(r->widget_id(), "w");
  // The play's own time is signed and the request field is not, so the cast puts both sides of the
  // comparison in the same type.
  EXPECT_EQ(r->current_time(), static_cast<uint64_t>(play->getCurTime()));
  EXPECT_THAT(propKeys(*r), ElementsAre("caller", "a", "b", "app_version", "app_run_id", "olvan_version",
                                        "olvan_sessionId", "olvan_area", "olvan_domain", "olvan_region"));
  EXPECT_FALSE(r->has_push_id());
  EXPECT_EQ(r->ads_size(), 0);
  // Two plays from apps of the same name must still get different ids.
  EXPECT_NE(newVideo()->getId(), newVideo()->getId());
}

TEST_F(PlayRecordsTest, MusicReportSequences) {
  struct Case {
    const char* name;
    std::function<void(OLV_MusicPlay& p, const std::function<std::optional<msg::MusicPlayRequest>()>& report)> run;
  };
  const Case cases[] = {
      {"nothing set", [](auto&, auto& report) { EXPECT_FALSE(report()); }},
      {"song id once per start_play",
       [](auto& p, auto& report) {
         // The first song id triggers a report by itself. A later one is held back until
         // startPlay() is recorded, and then both go out in the same request.
         p.setSongId("s1");
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(first->song_id(), "s1");
         EXPECT_FALSE(report());
         p.setSongId("s2");
         EXPECT_FALSE(report()) << "a new song id waits for start_play";
         p.startPlay();
         auto second = report();
         ASSERT_TRUE(second);
         EXPECT_EQ(second->song_id(), "s2");
         EXPECT_EQ(second->actions(0).action_name(), "start_play");
         // Time and play id belong to the play, so they stay the same in every request made from
         // it.
         EXPECT_EQ(second->current_time(), first->current_time());
         EXPECT_EQ(second->play_id(), first->play_id());
       }},
      {"pending fields are emptied",
       [](auto& p, auto& report) {
         // Every field set here goes out once and is then reset: texts to "", the length to -1,
         // the network to 0, with properties and actions emptied. Without any of them left, the
         // next report finds nothing to send.
         p.setAlbumId("al");
         p.setMusicLength(200);
         p.setBitStream("hq");
         p.setFrom("list");
         p.setStation("st");
         p.setNetworkModel(3);
         p.addPropwithStr("k", "v");
         p.pause(2);
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(r->album_id(), "al");
         EXPECT_EQ(r->length(), 200u);
         EXPECT_EQ(r->bit_stream(), "hq");
         EXPECT_EQ(r->from(), "list");
         EXPECT_EQ(r->station_id(), "st");
         EXPECT_EQ(r->network(), "4G");
         EXPECT_EQ(p.getAlbumId(), "");
         EXPECT_EQ(p.getBitStream(), "");
         EXPECT_EQ(p.getFrom(), "");
         EXPECT_EQ(p.getStation(), "");
         EXPECT_EQ(p.getMusicLength(), -1);
         EXPECT_EQ(p.getNetworkModel(), 0);
         EXPECT_TRUE(p.getProps().empty());
         EXPECT_TRUE(p.getActs().empty());
         EXPECT_FALSE(report());
       }},
      {"length 0 is nothing, 1 is sent",
       [](auto& p, auto& report) {
         // Zero counts as no length and triggers nothing, while 1 is the smallest length the case
         // sends. After a request caused by launch(), even the unsent 0 has been reset to -1.
         p.setMusicLength(0);
         EXPECT_FALSE(report());
         p.setMusicLength(1);
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_EQ(r->length(), 1u);
         p.setMusicLength(0);
         p.launch();
         auto other = report();
         ASSERT_TRUE(other);
         EXPECT_FALSE(other->has_length());
         EXPECT_EQ(p.getMusicLength(), -1) << "a built report clears the length";
       }},
      {"network 0 is nothing, 9 is sent empty",
       [](auto& p, auto& report) {
         // Zero means not set. 9 does count as set, so the field is present, but its text is
         // empty; hence the separate checks for presence and content.
         p.setNetworkModel(0);
         EXPECT_FALSE(report());
         p.setNetworkModel(9);
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_TRUE(r->has_network());
         EXPECT_EQ(r->network(), "");
       }},
      {"play mode first wins until a report",
       [](auto& p, auto& report) {
         // The second mode is ignored while the first is still waiting, so 1 wins over 2 and
         // "Circle" goes out. The report clears it, which lets 3 through as "Order".
         p.setPlayMode(1);
         p.setPlayMode(2);
         auto first = report();
         ASSERT_TRUE(first);
         EXPECT_EQ(propValue(*first, "playMode"), "Circle");
         p.setPlayMode(3);
         auto second = report();
         ASSERT_TRUE(second);
         EXPECT_EQ(propValue(*second, "playMode"), "Order");
       }},
      {"switch network 0 records an empty model",
       [](auto& p, auto& report) {
         // Unlike a video play, which omits the property for network 0, a music play sends
         // networkModel with an empty text. Play mode 0 is a real entry, "single".
         p.switchNetworkModel(0);
         p.switchPlayMode(0);
         // As with video, the prg argument wins over a "prg" in the map, so 1 is sent and not 9,
         // and the other key passes through.
         p.addAction(1, "x", 2, {{"prg", "9"}, {"k", "v"}});
         auto r = report();
         ASSERT_TRUE(r);
         ASSERT_EQ(r->actions_size(), 3);
         EXPECT_EQ(actionProps(r->actions(0)), (Props{{"networkModel", ""}}));
         EXPECT_EQ(r->actions(1).action_name(), "swtich_play_mode");
         EXPECT_EQ(actionProps(r->actions(1)), (Props{{"playMode", "single"}}));
         EXPECT_EQ(r->actions(2).action_name(), "ext_x");
         EXPECT_EQ(actionProps(r->actions(2)), (Props{{"duration", "2"}, {"k", "v"}, {"prg", "1"}}));
       }},
      {"property rules and order",
       [](auto& p, auto& report) {
         // The same word takes two routes: given as text, "from" is reserved and becomes
         // "ERR:from", while table number 3 may use the plain key. For "k" the later value
         // replaces the earlier one. Upper case sorts before lower case, which puts "ERR:from"
         // first.
         p.addPropwithStr("from", "a");
         p.addPropwitEnum(3, "b");
         p.addPropwithStr("k", "1");
         p.addPropwithStr("k", "2");
         auto r = report();
         ASSERT_TRUE(r);
         EXPECT_THAT(propKeys(*r), ElementsAre("ERR:from", "from", "k", "app_version", "app_run_id", "olvan_version",
                                               "olvan_sessionId", "olvan_area", "olvan_domain", "olvan_region"));
         EXPECT_EQ(propValue(*r, "k"), "2");
         EXPECT_EQ(propValue(*r, "app_version"), "4.0");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = newMusic();
    c.run(*play, [play] { return report(play); });
  }
}

TEST_F(PlayRecordsTest, MusicPreviousPlayAndActions) {
  auto first = newMusic();
  auto second = newMusic();
  // The link to the previous play is sent as its id and goes out once; after the report the getter
  // is empty.
  second->setPreMusic(first);
  // Music names this action "begin_buffer" where video uses "beginBuffer", so the expected texts
  // cannot be shared between the two tables.
  second->beginBuffer(3, 1);
  // The text arrives as errMsg and there is no cause, whereas the video call failedwithStrErr
  // sends its first text as the cause.
  second->failed(4, "oops");
  auto r = report(second);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pre_play_id(), first->getId());
  EXPECT_EQ(r->actions(0).action_name(), "begin_buffer");
  EXPECT_EQ(actionProps(r->actions(0)), (Props{{"cause", "BlockNormalPlay"}, {"prg", "3"}}));
  EXPECT_EQ(actionProps(r->actions(1)), (Props{{"errMsg", "oops"}, {"prg", "4"}}));
  EXPECT_TRUE(r->has_start_id());
  // This play was created directly from an app, so there is no widget id to send.
  EXPECT_FALSE(r->has_widget_id());
  EXPECT_EQ(second->getPreMusicId(), "");
}

}  // namespace
}  // namespace qf::tracker::testing
