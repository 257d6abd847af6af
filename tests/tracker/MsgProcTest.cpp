#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <cstdlib>

#include <google/protobuf/unknown_field_set.h>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "tests/support/net/TestCollector.h"
#include "tests/tracker/TrackerFixture.h"
#include "tests/support/process/KilledCase.h"
#include "tracker/AppMsg.h"
#include "tracker/ConUtil.h"
#include "tracker/EnvMsg.h"
#include "tracker/EventMsg.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgProc.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/WidgetMsg.h"

namespace qf::tracker {
namespace {

using testing::TestCollector;
using testing::TrackerFixture;
namespace fs = std::filesystem;

const std::string kAccept(1, '\0');

msg::AppRequest procAppRequest(const std::string& id) {
  msg::AppRequest r;
  r.set_current_time(1);
  r.set_app_id(id);
  return r;
}

std::unique_ptr<MsgBase> appMsg(const std::string& id, int32_t ext = 2) {
  return std::make_unique<AppMsg>(procAppRequest(id), ext, 1);
}

// One message of each class, told apart by an id field.
std::vector<std::unique_ptr<MsgBase>> oneOfEach(const std::string& id) {
  msg::EnvironmentRequest env;
  env.set_start_id(id);
  env.set_current_time(1);
  msg::EventRequest event;
  event.set_current_time(1);
  event.set_app_id(id);
  msg::PlayRequest play;
  play.set_current_time(1);
  play.set_play_id(id);
  msg::MusicPlayRequest music;
  music.set_current_time(1);
  music.set_start_id("s");
  music.set_play_id(id);
  msg::WidgetRequest widget;
  widget.set_current_time(1);
  widget.set_widget_id(id);
  std::vector<std::unique_ptr<MsgBase>> out;
  out.push_back(std::make_unique<EnvMsg>(env, 2, 0));
  out.push_back(std::make_unique<AppMsg>(procAppRequest(id), 2, 1));
  out.push_back(std::make_unique<EventMsg>(event, 2, 1));
  out.push_back(std::make_unique<VideoPlayMsg>(play, 2, 1));
  out.push_back(std::make_unique<MusicPlayMsg>(music, 2, 1));
  out.push_back(std::make_unique<WidgetMsg>(widget, 2, 1));
  return out;
}

// The body of a frame as text, with its final "send_time" removed and
// checked: type code + bytes of the request as it was queued.
std::string withoutSendTime(const std::string& frame) {
  std::unique_ptr<google::protobuf::Message> m;
  switch (frame.empty() ? 0 : frame[0]) {
    case 3: m = std::make_unique<msg::EnvironmentRequest>(); break;
    case 4: m = std::make_unique<msg::AppRequest>(); break;
    case 5: m = std::make_unique<msg::EventRequest>(); break;
    case 6: m = std::make_unique<msg::PlayRequest>(); break;
    case 7: m = std::make_unique<msg::MusicPlayRequest>(); break;
    case 8: m = std::make_unique<msg::WidgetRequest>(); break;
    default: return "?";
  }
  if (!m->ParseFromString(testing::frameBody(frame))) return "unparsable";
  const auto* field = m->GetDescriptor()->FindFieldByName("props");
  const auto* reflection = m->GetReflection();
  int n = reflection->FieldSize(*m, field);
  if (n == 0) return "no send_time";
  const auto& last = static_cast<const msg::CommonMsg_Property&>(reflection->GetRepeatedMessage(*m, field, n - 1));
  if (last.key() != "send_time") return "no send_time";
  reflection->RemoveLast(m.get(), field);
  return std::to_string(int(frame[0])) + ":" + m->SerializeAsString();
}

std::string queuedForm(const MsgBase& msg) {
  const google::protobuf::Message* request = nullptr;
  if (auto* m = dynamic_cast<const EnvMsg*>(&msg)) request = &m->request();
  if (auto* m = dynamic_cast<const AppMsg*>(&msg)) request = &m->request();
  if (auto* m = dynamic_cast<const EventMsg*>(&msg)) request = &m->request();
  if (auto* m = dynamic_cast<const VideoPlayMsg*>(&msg)) request = &m->request();
  if (auto* m = dynamic_cast<const MusicPlayMsg*>(&msg)) request = &m->request();
  if (auto* m = dynamic_cast<const WidgetMsg*>(&msg)) request = &m->request();
  return std::to_string(msg.kind().typeCode) + ":" + request->SerializeAsString();
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MsgProcTest : public TrackerFixture {
 protected:
  std::unique_ptr<TestCollector> startCollector(std::vector<TestCollector::Step> script = {}) {
    auto collector = std::make_unique<TestCollector>();
    if (!script.empty()) collector->setScript(std::move(script));
    useCollector(collector->address());
    return collector;
  }
  // A port with nothing listening on it.
  void collectorAway() { useCollector(closedPort_.address()); }
  testing::ClosedPort closedPort_;
  void setStatus(int32_t s) { ConUtil::sharedConUtil().setNwStatus(s); }
};

TEST_F(MsgProcTest, ResultAndNetworkStatusDecideWhereAMessageGoes) {
  enum Where { Deleted, Spooled, ReceiveErrors };
  const struct {
    const char* name;
    int32_t status;
    int collector;  // 0 none, 1 accepts, 2 bad reply
    Where where;
    const char* line;
    size_t connections;
  } cases[] = {
      {"wifi, accepted", 1, 1, Deleted, "msg send success", 1},
      {"mobile, accepted", 0, 1, Deleted, "msg send success", 1},
      {"wifi, bad reply", 1, 2, ReceiveErrors, "receive error", 2},
      {"mobile, no collector", 0, 0, Spooled, "server connection error", 0},
      {"no network", -1, 1, Spooled, nullptr, 0},
      {"unknown status", 5, 1, Spooled, "procQue err nwstatus:5,msgpri:1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(unsent());
    std::unique_ptr<TestCollector> collector;
    if (c.collector == 0) {
      collectorAway();
    } else {
      collector = startCollector({TestCollector::reply(c.collector == 1 ? kAccept : "\x01")});
    }
    setStatus(c.status);
    MsgProc& proc = engine();
    EXPECT_TRUE(proc.putInQueue(appMsg(c.name)));
    drain();
    if (c.line != nullptr) {
      EXPECT_TRUE(logged(c.line)) << c.line;
    }
    EXPECT_EQ(proc.queuedCount(), 0u);
    EXPECT_EQ(proc.receiveErrorCount(), c.where == ReceiveErrors ? 1u : 0u);
    // A message waiting for its retry is on disk too.
    EXPECT_EQ(spoolFiles().size(), c.where == Deleted ? 0u : 1u);
    // A bad reply is tried again at once by the retry walk the queueing asked for.
    if (collector) {
      EXPECT_EQ(collector->connections().size(), c.connections);
    }
  }
}

TEST_F(MsgProcTest, ThreeBadRepliesThenTheMessageIsDropped) {
  auto collector = startCollector({TestCollector::reply("\x01")});
  MsgProc& proc = engine();
  proc.putInQueue(appMsg("bad"));
  drain();
  EXPECT_EQ(proc.receiveErrorCount(), 1u);
  EXPECT_TRUE(logged("[MsgProc2] -[MsgProc procRcvErr]:receive error,time:2"));
  proc.procMsg();
  drain();
  proc.procMsg();
  drain();
  EXPECT_EQ(collector->connections().size(), 3u);
  EXPECT_EQ(countLogged("procRcvErr:delete msg"), 1u);
  EXPECT_EQ(proc.receiveErrorCount(), 0u);
  EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(MsgProcTest, BadThenGoodReplyEndsTheMessage) {
  auto collector = startCollector({TestCollector::reply("\x01"), TestCollector::reply(kAccept)});
  MsgProc& proc = engine();
  proc.putInQueue(appMsg("retry"));
  drain();
  EXPECT_TRUE(logged("[MsgProc2] -[MsgProc procRcvErr]:send fail msg success"));
  EXPECT_EQ(proc.receiveErrorCount(), 0u);
  proc.procMsg();
  drain();
  ASSERT_EQ(collector->connections().size(), 2u);
  // Each attempt carried its own send_time.
  msg::AppRequest second;
  ASSERT_TRUE(second.ParseFromString(testing::frameBody(collector->connections()[1])));
  EXPECT_EQ(second.props_size(), 2);
}

TEST_F(MsgProcTest, ConnectionFailuresInTheRetryWalkDoNotCount) {
  MsgProc* proc;
  {
    auto collector = startCollector({TestCollector::reply("\x01")});
    proc = &engine();
    proc->putInQueue(appMsg("kept"));
    drain();  // two bad replies so far
  }
  collectorAway();
  for (int i = 0; i < 3; ++i) {
    proc->procMsg();
    drain();
  }
  EXPECT_EQ(countLogged("[MsgProc2] -[MsgProc procRcvErr]:connection server error"), 3u);
  EXPECT_EQ(proc->receiveErrorCount(), 1u);
  // One more bad reply is the third: dropped after exactly one new attempt.
  auto back = startCollector({TestCollector::reply("\x01")});
  proc->procMsg();
  drain();
  EXPECT_EQ(back->connections().size(), 1u);
  EXPECT_EQ(proc->receiveErrorCount(), 0u);
  EXPECT_TRUE(logged("procRcvErr:delete msg"));
}

TEST_F(MsgProcTest, RetryWalkWaitsForTheNetwork) {
  auto collector = startCollector({TestCollector::reply("\x01")});
  MsgProc& proc = engine();
  proc.putInQueue(appMsg("x"));
  drain();
  size_t before = collector->connections().size();
  for (int32_t status : {-1, 7}) {
    setStatus(status);
    proc.procMsg();
    drain();
  }
  EXPECT_EQ(collector->connections().size(), before);
  EXPECT_EQ(proc.receiveErrorCount(), 1u);
}

// Uploads go out one a second: each queued message waits for the pause of
// the one before it, and a network coming up starts the walks a second later.
TEST_F(MsgProcTest, SendsAndWalksArePacedOnTheClock) {
  auto& loop = platform::RunLoop::main();
  auto collector = startCollector();
  MsgProc& proc = engine();
  for (int i = 0; i < 3; ++i) proc.putInQueue(appMsg("q" + std::to_string(i)));
  const struct {
    double advance;
    size_t connections;
  } queueSteps[] = {{0, 1}, {0.75, 1}, {0.5, 2}, {0.5, 2}, {0.5, 3}};
  for (const auto& step : queueSteps) {
    if (step.advance > 0) loop.advance(step.advance);
    loop.runUntilIdle();
    EXPECT_EQ(collector->connections().size(), step.connections) << "after " << loop.now();
  }
  drain();
  ASSERT_EQ(collector->connections().size(), 3u);

  setStatus(-1);
  proc.putInQueue(appMsg("spooled"));
  drain();
  ASSERT_EQ(spoolFiles().size(), 1u);
  setStatus(1);
  proc.procMsg();
  loop.runUntilIdle();
  loop.advance(0.75);
  EXPECT_EQ(collector->connections().size(), 3u) << "the walk waits a second";
  loop.advance(0.5);
  EXPECT_EQ(collector->connections().size(), 4u);
  EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(MsgProcTest, OverTheQueueBoundMessagesAreSpooledNotDropped) {
  auto collector = startCollector();
  setStatus(-1);
  MsgProc& proc = engine(/*queueBound=*/2);
  for (int i = 0; i < 5; ++i) proc.putInQueue(appMsg("m" + std::to_string(i)));
  EXPECT_EQ(proc.queuedCount(), 2u);
  // Those over the bound are on disk before any queue task ran.
  EXPECT_EQ(spoolFiles().size(), 3u);
  drain();
  // Each save has its own name; none overwrote another.
  EXPECT_EQ(spoolFiles().size(), 5u);
  EXPECT_EQ(countLogged("msg queue full, msgpri:1"), 3u);

  setStatus(1);
  proc.procMsg();
  drain();
  std::set<std::string> ids;
  for (const auto& frame : collector->connections()) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frame)));
    ids.insert(r.app_id());
  }
  EXPECT_EQ(ids, (std::set<std::string>{"m0", "m1", "m2", "m3", "m4"}));
  EXPECT_EQ(collector->connections().size(), 5u);
  EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(MsgProcTest, WithTheReceiveErrorListFullBadRepliesStayOnDisk) {
  auto collector = startCollector({TestCollector::reply("\x01")});
  MsgProc& proc = engine(1000, /*receiveErrorBound=*/0);
  proc.putInQueue(appMsg("full"));
  drain();
  // Sent once from the queue (then spooled), once from the spool (file kept).
  EXPECT_EQ(collector->connections().size(), 2u);
  ASSERT_EQ(spoolFiles().size(), 1u);
  EXPECT_EQ(proc.receiveErrorCount(), 0u);
  msg::AppRequest stored;
  ASSERT_TRUE(stored.ParseFromString(readFile(unsent() / spoolFiles()[0])));
  EXPECT_EQ(stored.app_id(), "full");
  EXPECT_EQ(stored.props_size(), 1);  // the send_time of the first attempt
}

TEST_F(MsgProcTest, CommonPropertiesFollowTheArea) {
  using Props = std::vector<std::pair<std::string, std::string>>;
  const struct {
    int32_t area;
    const char* name;
    const char* domain;
  } cases[] = {{-1, nullptr, nullptr}, {0, "CN", "1"},   {1, "HK", "1"},  {2, "US", "1"},
               {3, "TH", "0"},         {4, "IN", "1"},   {11, "NONE", "0"}, {12, "", "0"}};
  setKitSessionId("S1");
  setKitRegion("CN");
  for (const auto& c : cases) {
    setArea(c.area);
    for (bool env : {false, true}) {
      msg::AppRequest r;
      r.add_props()->set_key("own");
      MsgBase::addCommonProperties(r.mutable_props(), env);
      Props got;
      for (const auto& p : r.props()) got.emplace_back(p.key(), p.value());
      Props want{{"own", ""}, {"olvan_version", "0.2.6"}, {"olvan_sessionId", "S1"}};
      if (c.name != nullptr) {
        want.emplace_back("olvan_area", c.name);
        want.emplace_back("olvan_domain", c.domain);
      }
      want.emplace_back(env ? "olvan_Region" : "olvan_region", "CN");
      EXPECT_EQ(got, want) << "area " << c.area << (env ? " env" : "");
    }
  }
}

TEST_F(MsgProcTest, SpoolFilesHoldTheBareEncoding) {
  platform::RunLoop::main().setWallSeconds(1'700'000'000.0);
  auto msgs = oneOfEach("s");
  const char* dirs[] = {"EnvironmentRequest", "AppRequest",       "EventRequest",
                        "VideoPlayRequest",   "MusicPlayRequest", "WidgetRequest"};
  for (size_t i = 0; i < msgs.size(); ++i) {
    ASSERT_TRUE(msgs[i]->saveToLocal());
    std::string rel = std::string(dirs[i]) + "/" + std::to_string(msgs[i]->pri) + "/2/" +
                      std::to_string(1'700'000'000'000 + int64_t(i) * 1000);
    fs::path file = unsent() / rel;
    ASSERT_TRUE(fs::is_regular_file(file)) << rel;
    EXPECT_EQ("x:" + readFile(file), "x:" + queuedForm(*msgs[i]).substr(2));
    // Under the fixture's umask 022: the owner's alone all the same.
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    for (fs::path p = file.parent_path(); p != unsent().parent_path(); p = p.parent_path()) {
      ASSERT_EQ(::stat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    platform::RunLoop::main().advance(1.0);
  }
  EXPECT_EQ(spoolFiles().size(), 6u);  // and no temporary file left
  EXPECT_TRUE(logged("[AppMsg] saveToLocal:appmsg:" + (unsent() / "AppRequest/1/2/1700000001000").string()));
  EXPECT_TRUE(logged("[WidgetMsg] saveToLocal:wdgmsg:" + (unsent() / "WidgetRequest/1/2/1700000005000").string()));

  msg::AppRequest incomplete;
  incomplete.set_app_id("no time");
  AppMsg noFields(incomplete, 2, 1);
  EXPECT_TRUE(noFields.saveToLocal());
  EXPECT_TRUE(logged("[AppMsg] saveToLocal,no required fields"));
  EXPECT_EQ(spoolFiles().size(), 6u);
}

TEST_F(MsgProcTest, AFailedWriteIsReportedAndLeavesNothing) {
  // A file where the ext directory should be.
  fs::create_directories(unsent() / "AppRequest" / "1");
  std::ofstream(unsent() / "AppRequest" / "1" / "2") << "in the way";
  AppMsg msg(procAppRequest("w"), 2, 1);
  EXPECT_FALSE(msg.saveToLocal());
  std::string path = (unsent() / "AppRequest/1/2/").string() + std::to_string(getCurrentTimeMs());
  EXPECT_TRUE(logged("[AppMsg] saveToLocal:Failed to write msg:" + path));
}

// A spool file goes by its name in a spool folder of the client's: a
// person's files the walk reaches through a link put in the spool look like
// damaged messages, and stay.
TEST_F(MsgProcTest, TheWalkNeverRemovesThroughALinkInTheSpool) {
  auto collector = startCollector();
  const fs::path person = root_ / "person";
  fs::create_directories(person / "2");
  for (const char* name : {"1000", "1001.tmp"}) std::ofstream(person / "2" / name) << "a person's";
  fs::create_directories(unsent() / "AppRequest");
  fs::create_directory_symlink(person, unsent() / "AppRequest" / "1");

  engine().procMsg();
  drain();
  for (const char* name : {"1000", "1001.tmp"}) {
    std::ifstream in(person / "2" / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a person's") << name;
  }
  EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:del file:" + (unsent() / "AppRequest/1/2/1000").string() + " error"));
  EXPECT_TRUE(collector->connections().empty());
}

TEST_F(MsgProcTest, DamagedSpoolFilesAreDeletedUnsent) {
  auto collector = startCollector();
  msg::AppRequest good = procAppRequest("good");
  std::string goodBytes = good.SerializeAsString();
  msg::AppRequest noKey = procAppRequest("nokey");
  noKey.add_props()->set_value("v");
  std::string noKeyBytes;
  noKey.SerializePartialToString(&noKeyBytes);
  const std::pair<const char*, std::string> files[] = {
      {"1000", ""},
      {"1001", goodBytes.substr(0, goodBytes.size() - 2)},
      {"1002", noKeyBytes},
      {"1003", "GIF89a\x01\x00 not a request"},
  };
  fs::path dir = unsent() / "AppRequest/1/2";
  fs::create_directories(dir);
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
  // A field number the schema does not know travels on unchanged.
  std::string unknown = goodBytes + std::string("\xf8\x06\x2a", 3);
  std::ofstream(dir / "1004", std::ios::binary) << unknown;

  engine().procMsg();
  drain();
  EXPECT_TRUE(spoolFiles().empty());
  for (const auto& f : files) {
    std::string path = (dir / f.first).string();
    EXPECT_TRUE(logged("[MsgProc2] snd cached file error,parse file error:" + path)) << f.first;
    EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:del file:" + path + " success")) << f.first;
  }
  ASSERT_EQ(collector->connections().size(), 1u);
  msg::AppRequest sent;
  ASSERT_TRUE(sent.ParseFromString(testing::frameBody(collector->connections()[0])));
  EXPECT_EQ(sent.app_id(), "good");
  const auto& extra = sent.GetReflection()->GetUnknownFields(sent);
  ASSERT_EQ(extra.field_count(), 1);
  EXPECT_EQ(extra.field(0).number(), 111);
  EXPECT_EQ(extra.field(0).varint(), 42u);
  EXPECT_EQ(walkPauses_, 1);  // a pause only after the file that was sent
}

TEST_F(MsgProcTest, LeftoverTemporaryFilesGoForeignEntriesStay) {
  auto collector = startCollector();
  fs::path dir = unsent() / "AppRequest/1/2";
  fs::create_directories(dir / "1500");
  std::ofstream(dir / "1000.tmp", std::ios::binary) << procAppRequest("tmp").SerializeAsString();
  for (const char* foreign : {"notes.txt", ".hidden", "1000.bak", "x.tmp"}) {
    std::ofstream(dir / foreign, std::ios::binary) << procAppRequest(foreign).SerializeAsString();
  }
  fs::create_directories(unsent() / "AppRequest/1/abc");
  std::ofstream(unsent() / "AppRequest/1/abc/1000", std::ios::binary) << procAppRequest("abc").SerializeAsString();
  fs::create_directories(unsent() / "AppRequest/01/2");
  std::ofstream(unsent() / "AppRequest/01/2/1000", std::ios::binary) << procAppRequest("01").SerializeAsString();
  engine().procMsg();
  drain();
  EXPECT_TRUE(collector->connections().empty());
  EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:del file:" + (dir / "1000.tmp").string() + " success"));
  EXPECT_EQ(spoolFiles(),
            (std::vector<std::string>{"AppRequest/01/2/1000", "AppRequest/1/2/.hidden", "AppRequest/1/2/1000.bak",
                                      "AppRequest/1/2/notes.txt", "AppRequest/1/2/x.tmp", "AppRequest/1/abc/1000"}));
  EXPECT_TRUE(fs::is_directory(dir / "1500"));
}

// Offline, a burst is on disk at once (sends alone are paced), each message
// in a file of its own, and a file already there is never replaced.
TEST_F(MsgProcTest, OfflineBurstIsOnDiskAtOnceUnderFreshNames) {
  auto& loop = platform::RunLoop::main();
  const int64_t now = getCurrentTimeMs();
  fs::path dir = unsent() / "AppRequest/1/2";
  fs::create_directories(dir);
  std::ofstream(dir / std::to_string(now), std::ios::binary) << procAppRequest("already").SerializeAsString();
  setStatus(-1);
  MsgProc& proc = engine();
  for (int i = 0; i < 4; ++i) proc.putInQueue(appMsg("b" + std::to_string(i)));
  const double started = loop.now();
  loop.runUntilIdle();
  EXPECT_EQ(loop.now(), started);
  std::vector<std::string> want;
  for (int64_t i = 0; i <= 4; ++i) want.push_back("AppRequest/1/2/" + std::to_string(now + i));
  ASSERT_EQ(spoolFiles(), want);
  std::vector<std::string> ids;
  for (const auto& f : want) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(readFile(unsent() / f)));
    ids.push_back(r.app_id());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"already", "b0", "b1", "b2", "b3"}));
}

// Reports while the collector is away ask for one walk, not one each.
TEST_F(MsgProcTest, ABurstOfReportsWaitsForOneWalk) {
  collectorAway();
  AppMsg(procAppRequest("old"), 2, 1).saveToLocal();
  const std::string old = (unsent() / spoolFiles()[0]).string();
  MsgProc& proc = engine();
  for (int i = 0; i < 10; ++i) proc.putInQueue(appMsg("n" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) proc.procMsg();
  drain();
  EXPECT_EQ(countLogged("[MsgProc2] sndCachedfiles:" + old), 1u);
  EXPECT_EQ(spoolFiles().size(), 11u);
  // A walk asked for after the last one started runs again.
  proc.procMsg();
  drain();
  EXPECT_EQ(countLogged("[MsgProc2] sndCachedfiles:" + old), 2u);
}

// A collector that is down costs each message its own attempt and each walk
// one, with walks spaced out further and further: the attempts grow with the
// messages, not with their square. Once it is back, everything arrives once.
TEST_F(MsgProcTest, WhileTheCollectorIsDownAttemptsGrowLinearlyAndNothingIsLost) {
  auto& loop = platform::RunLoop::main();
  collectorAway();
  MsgProc& proc = engine();
  auto countContaining = [this](const std::string& part) {
    size_t n = 0;
    for (const auto& line : logLines()) n += line.find(part) != std::string::npos;
    return n;
  };
  auto attempts = [&] { return countContaining("sock connect error"); };
  // One page view a second, in two equal stretches.
  constexpr int kPerStretch = 60;
  size_t afterStretch[2] = {};
  for (int stretch = 0; stretch < 2; ++stretch) {
    for (int i = 0; i < kPerStretch; ++i) {
      proc.putInQueue(appMsg("m" + std::to_string(stretch * kPerStretch + i)));
      loop.advance(1.0);
    }
    afterStretch[stretch] = attempts();
  }
  loop.runUntilIdle();
  EXPECT_EQ(spoolFiles().size(), size_t(2 * kPerStretch));
  // Each message once from the queue, and a few walks of one attempt each.
  EXPECT_GE(afterStretch[0], size_t(kPerStretch));
  EXPECT_LE(afterStretch[0], size_t(kPerStretch + 8));
  EXPECT_LE(afterStretch[1] - afterStretch[0], size_t(kPerStretch + 4));
  // Each walk stops at its first failure, with one line: the walks back off,
  // so a handful in two minutes.
  const size_t walks = countLogged("[MsgProc2] sndCachedfiles:connection server error");
  EXPECT_GE(walks, 2u);
  EXPECT_LE(walks, 8u);
  EXPECT_EQ(attempts(), size_t(2 * kPerStretch) + walks);
  EXPECT_LE(logLines().size(), size_t(2 * kPerStretch) * 6);

  auto collector = startCollector();
  proc.putInQueue(appMsg("back"));
  drain();
  std::multiset<std::string> ids;
  for (const auto& frame : collector->connections()) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frame)));
    ids.insert(r.app_id());
  }
  EXPECT_EQ(ids.size(), size_t(2 * kPerStretch + 1));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "each message once";
  EXPECT_TRUE(spoolFiles().empty());
}

// The walk sends the type directories in a fixed order, whatever the order
// and times of writing.
TEST_F(MsgProcTest, TheWalkGoesThroughTheTypesInItsOrder) {
  auto collector = startCollector();
  auto msgs = oneOfEach("o");
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) ASSERT_TRUE((*it)->saveToLocal());
  engine().procMsg();
  drain();
  std::vector<int> types;
  for (const auto& frame : collector->connections()) types.push_back(frame[0]);
  EXPECT_EQ(types, (std::vector<int>{3, 4, 5, 6, 7, 8}));
}

// A nested property without its required key still goes out and is stored:
// the kit encodes what it has and leaves judging it to the collector.
TEST_F(MsgProcTest, APartialRequestIsSentAndSaved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto collector = startCollector();
  EXPECT_EXIT(
      {
        msg::AppRequest partial = procAppRequest("partial");
        partial.add_props()->set_value("no key");
        AppMsg sent(partial, 2, 1);
        bool ok = sent.sendToServer() == 0 && collector->connections().size() == 1;
        AppMsg saved(partial, 2, 1);
        ok = ok && saved.saveToLocal() && spoolFiles().size() == 1;
        std::string bytes;
        partial.SerializePartialToString(&bytes);
        ok = ok && readFile(saved.spoolPath) == bytes;
        ::_exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MsgProcTest, SpooledWhileAwayResentWhenBack) {
  MsgProc& proc = engine();
  // No network: spooled, no connection tried.
  auto watcher = startCollector();
  setStatus(-1);
  proc.putInQueue(appMsg("offline", 2));
  drain();
  EXPECT_TRUE(watcher->connections().empty());
  watcher.reset();
  // Network up but no collector: result 1, spooled too.
  setStatus(1);
  collectorAway();
  proc.putInQueue(appMsg("unreachable", 1));
  drain();
  EXPECT_TRUE(logged("server connection error"));
  EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:connection server error"));
  ASSERT_EQ(spoolFiles().size(), 2u);

  auto collector = startCollector();
  proc.procMsg();
  drain();
  auto frames = collector->connections();
  ASSERT_EQ(frames.size(), 2u);
  std::map<std::string, int> extOf;
  for (const auto& frame : frames) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frame)));
    extOf[r.app_id()] = frame[2];
    ASSERT_GE(r.props_size(), 1);
    EXPECT_EQ(r.props(r.props_size() - 1).key(), "send_time");
    EXPECT_EQ(r.props_size(), 1) << r.app_id();  // result 1 added none
  }
  EXPECT_EQ(extOf, (std::map<std::string, int>{{"offline", 2}, {"unreachable", 1}}));
  EXPECT_TRUE(spoolFiles().empty());
  EXPECT_EQ(countLogged("[MsgProc2] sndCachedfiles:send local success"), 2u);
  // Accepted messages are never sent again.
  proc.procMsg();
  drain();
  EXPECT_EQ(collector->connections().size(), 2u);
}

// A frame over the protocol's size can never go out: one attempt, one line,
// and the message ends, whether it came from the queue or from the spool.
TEST_F(MsgProcTest, AFrameOverTheSizeLimitIsDroppedNotRetried) {
  auto collector = startCollector();
  MsgProc& proc = engine();
  msg::AppRequest big = procAppRequest("big");
  big.set_user_id(std::string(20001, 'x'));
  proc.putInQueue(std::make_unique<AppMsg>(big, 2, 1));
  drain();
  EXPECT_TRUE(logged("send error"));
  EXPECT_EQ(countLogged("msg:4,body over 20000 bytes, dropped"), 1u);
  EXPECT_TRUE(spoolFiles().empty());

  setStatus(-1);
  proc.putInQueue(std::make_unique<AppMsg>(big, 2, 1));
  drain();
  ASSERT_EQ(spoolFiles().size(), 1u);
  setStatus(1);
  proc.procMsg();
  drain();
  EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:send msg error"));
  EXPECT_EQ(countLogged("msg:4,body over 20000 bytes, dropped"), 2u);
  EXPECT_TRUE(spoolFiles().empty());
  // One connection per attempt, and no frame on either.
  ASSERT_TRUE(collector->waitForConnections(2));
  EXPECT_EQ(collector->connections(), (std::vector<std::string>{"", ""}));
}

TEST_F(MsgProcTest, ABadReplyKeepsTheSpooledFileUntilAccepted) {
  auto collector = startCollector({TestCollector::reply("\x01")});
  AppMsg(procAppRequest("spooled"), 2, 1).saveToLocal();
  const std::vector<std::string> spooled = spoolFiles();
  MsgProc& proc = engine();
  proc.procMsg();
  drain();
  EXPECT_TRUE(logged("[MsgProc2] sndCachedfiles:receive error"));
  EXPECT_EQ(spoolFiles(), spooled);
  EXPECT_EQ(proc.receiveErrorCount(), 1u);
  collector->setScript({TestCollector::reply(kAccept)});
  proc.procMsg();
  drain();
  // Sent by the retry walk only, not once more from its file.
  EXPECT_EQ(collector->connections().size(), 2u);
  EXPECT_EQ(proc.receiveErrorCount(), 0u);
  EXPECT_TRUE(spoolFiles().empty());
}

// Whatever the bad answer, the message stays on disk, so a new process sends
// it again; the third bad answer ends it and its file.
TEST_F(MsgProcTest, EveryKindOfBadAnswerLeavesTheMessageOnDisk) {
  const struct {
    const char* name;
    TestCollector::Step step;
  } cases[] = {
      {"no byte", TestCollector::answer(TestCollector::Answer::CloseNoByte)},
      {"reset", TestCollector::answer(TestCollector::Answer::Reset)},
      {"wrong byte", TestCollector::reply("\x01")},
      {"silence", TestCollector::answer(TestCollector::Answer::Silence)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(unsent());
    auto collector = startCollector({c.step});
    useCollector(collector->address(), 0.2);
    engine().putInQueue(appMsg(c.name));
    drain();
    ASSERT_EQ(spoolFiles().size(), 1u);

    // The end of the process: the retries in memory are gone, the file is not.
    dropEngine();
    collector->setScript({TestCollector::reply(kAccept)});
    useCollector(collector->address());
    engine().procMsg();
    drain();
    EXPECT_TRUE(spoolFiles().empty());
    ASSERT_FALSE(collector->connections().empty());
    msg::AppRequest last;
    ASSERT_TRUE(last.ParseFromString(testing::frameBody(collector->connections().back())));
    EXPECT_EQ(last.app_id(), c.name);
  }

  auto collector = startCollector({TestCollector::reply("\x01")});
  MsgProc& proc = engine();
  fs::remove_all(unsent());
  proc.putInQueue(appMsg("given up"));
  drain();
  proc.procMsg();
  drain();
  EXPECT_EQ(collector->connections().size(), 3u);
  EXPECT_TRUE(logged("procRcvErr:delete msg"));
  EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(MsgProcTest, NetworkLossStopsTheWalk) {
  auto collector = startCollector();
  for (int i = 0; i < 3; ++i) {
    AppMsg(procAppRequest("f" + std::to_string(i)), 2, 1).saveToLocal();
    platform::RunLoop::main().advance(1.0);
  }
  msg::WidgetRequest w;
  w.set_current_time(1);
  w.set_widget_id("w");
  WidgetMsg(w, 2, 1).saveToLocal();
  onWalkPause_ = [this] { setStatus(-1); };
  engine().procMsg();
  drain();
  EXPECT_EQ(collector->connections().size(), 1u);
  EXPECT_EQ(spoolFiles().size(), 3u);
  EXPECT_TRUE(logged("[MsgProc2] -[MsgProc sndCachedfiles:pr:ex:pa:]:network disconnect,pri:1,nwstatus:-1"));
}

TEST_F(MsgProcTest, EveryDecimalExtAndPriDirectoryIsWalked) {
  auto collector = startCollector();
  const std::pair<int32_t, int32_t> places[] = {{1, 3}, {1, -1}, {7, 0}, {-2, 258}};
  for (auto [pri, ext] : places) {
    msg::EnvironmentRequest env;
    env.set_start_id("p" + std::to_string(pri) + "e" + std::to_string(ext));
    env.set_current_time(1);
    EnvMsg(env, ext, pri).saveToLocal();
    platform::RunLoop::main().advance(1.0);
  }
  engine().procMsg();
  drain();
  std::vector<std::pair<std::string, int>> got;
  for (const auto& frame : collector->connections()) {
    msg::EnvironmentRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frame)));
    got.emplace_back(r.start_id(), uint8_t(frame[2]));
  }
  // Ascending pri, then ascending ext; the frame carries the ext's low byte.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"p-2e258", 0x02}, {"p1e-1", 0xff}, {"p1e3", 0x03}, {"p7e0", 0x00}}));
  EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(MsgProcTest, EveryMessageArrivesOnceAcrossARestart) {
  std::multiset<std::string> queued;
  {
    setStatus(-1);
    MsgProc& proc = engine();
    for (const char* id : {"a", "b"}) {
      for (auto& m : oneOfEach(id)) {
        queued.insert(queuedForm(*m));
        proc.putInQueue(std::move(m));
      }
    }
    drain();
    EXPECT_EQ(spoolFiles().size(), 12u);
    dropEngine();
  }
  // A new process: fresh kit values and engine, same sandbox.
  resetKitValues();
  auto collector = startCollector();
  MsgProc& proc = engine();
  setStatus(1);
  proc.procMsg();
  drain();
  std::multiset<std::string> arrived;
  for (const auto& frame : collector->connections()) arrived.insert(withoutSendTime(frame));
  EXPECT_EQ(arrived, queued);
  EXPECT_TRUE(spoolFiles().empty());
  proc.procMsg();
  drain();
  EXPECT_EQ(collector->connections().size(), 12u);
}

// The child of the test below: one message whose replies were bad, then a
// burst reported offline; it tells the parent once all six are on disk, and
// waits to be killed.
TEST_F(MsgProcTest, KilledProcessChild) {
  const char* root = std::getenv("QF_KILL_TEST_ROOT");
  const char* address = std::getenv("QF_KILL_TEST_COLLECTOR");
  if (root == nullptr || address == nullptr || !qf::testing::KilledCase::inChild())
    GTEST_SKIP() << "run by KilledProcessLosesNothing";
  // Killed, it cleans up nothing: it works in the parent's folder only.
  fs::remove_all(root_);
  platform::Sandbox::shared().setRoot(root);
  platform::RunLoop::resetMain(platform::RunLoop::Mode::RealTime);
  useCollector(address);
  setStatus(1);
  MsgProc& proc = engine();
  proc.putInQueue(appMsg("bad reply"));
  // Bounds of minutes: a loaded machine under the sanitizers is slow.
  for (int i = 0; i < 12000 && proc.receiveErrorCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setStatus(-1);
  for (int i = 0; i < 5; ++i) proc.putInQueue(appMsg("offline" + std::to_string(i)));
  // A spool file gets its name only once it is whole; the half-written ones
  // end in ".tmp".
  auto whole = [&] {
    auto files = spoolFiles();
    return std::count_if(files.begin(), files.end(), [](const std::string& f) { return !f.ends_with(".tmp"); });
  };
  // A listing taken while a file is renamed may count it twice, so one
  // look past six is no answer: the queue empty and six files, read again.
  auto settled = [&] { return proc.queuedCount() == 0 && whole() == 6; };
  for (int i = 0; i < 12000 && !settled(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Without the six it ends, and the parent hears the pipe close.
  ASSERT_TRUE(settled()) << "messages on disk: " << whole() << ", queued: " << proc.queuedCount();
  ASSERT_TRUE(qf::testing::KilledCase::tell());
  for (;;) ::pause();
}

TEST_F(MsgProcTest, KilledProcessLosesNothing) {
  auto collector = startCollector({TestCollector::reply("\x01")});
  const fs::path root = root_ / "child";
  fs::create_directories(root);
  // Told once the six messages are on disk.
  const auto child = qf::testing::KilledCase::run(
      "MsgProcTest.KilledProcessChild",
      {"QF_KILL_TEST_ROOT=" + root.string(), "QF_KILL_TEST_COLLECTOR=" + collector->address()});
  ASSERT_TRUE(child.told) << "the child did not get its six messages on disk:\n" << child.output;

  // The next process, on the child's sandbox, with the collector taking all.
  platform::Sandbox::shared().setRoot(root);
  collector->setScript({TestCollector::reply(kAccept)});
  const size_t before = collector->connections().size();
  MsgProc& proc = engine();
  proc.procMsg();
  drain();
  std::multiset<std::string> arrived;
  auto frames = collector->connections();
  for (size_t i = before; i < frames.size(); ++i) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frames[i])));
    arrived.insert(r.app_id());
  }
  EXPECT_EQ(arrived, (std::multiset<std::string>{"bad reply", "offline0", "offline1", "offline2", "offline3",
                                                 "offline4"}));
  EXPECT_TRUE(spoolFiles().empty());
  platform::Sandbox::shared().setRoot(root_);
}

// The engine's queues on real threads, callers on two more: every message
// arrives exactly once (run under ThreadSanitizer in CI).
TEST_F(MsgProcTest, RealThreadsDeliverEveryMessageOnce) {
  auto collector = startCollector();
  platform::RunLoop::resetMain(platform::RunLoop::Mode::RealTime);
  MsgProc::Options options;
  options.taskPause = [](platform::DispatchQueue&, double) {};
  options.walkPause = [](double) {};
  std::set<std::string> expected;
  {
    MsgProc proc(options);
    auto producer = [&proc](const std::string& prefix) {
      for (int i = 0; i < 20; ++i) proc.putInQueue(appMsg(prefix + std::to_string(i)));
    };
    std::thread a(producer, "a");
    std::thread b(producer, "b");
    a.join();
    b.join();
    for (const char* p : {"a", "b"}) {
      for (int i = 0; i < 20; ++i) expected.insert(p + std::to_string(i));
    }
    ASSERT_TRUE(collector->waitForConnections(40));
  }
  std::set<std::string> ids;
  for (const auto& frame : collector->connections()) {
    msg::AppRequest r;
    ASSERT_TRUE(r.ParseFromString(testing::frameBody(frame)));
    EXPECT_TRUE(ids.insert(r.app_id()).second) << r.app_id();
  }
  EXPECT_EQ(ids, expected);
}

}  // namespace
}  // namespace qf::tracker
