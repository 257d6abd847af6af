// Uploads to the collector beside a raw socket doing the same exchange: one
// new connection per message, the same frame, one answer byte read back.
// The two sides must put the same frames on the wire, else the pair stops
// with an error.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppRequest.pb.h"
#include "EnvironmentRequest.pb.h"
#include "EventRequest.pb.h"
#include "MusicPlayRequest.pb.h"
#include "PlayRequest.pb.h"
#include "WidgetRequest.pb.h"
#include "bench/BenchMain.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/TestCollector.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgSender.h"

namespace {

using qf::tracker::MsgSender;
using qf::tracker::testing::TestCollector;

struct Prebuilt {
  int32_t typeCode;
  int32_t ext;
  std::unique_ptr<google::protobuf::Message> request;
};

// One message of each kind the kit sends, as the queue hands them over.
std::vector<Prebuilt> prebuiltMessages() {
  std::vector<Prebuilt> out;
  auto env = std::make_unique<msg::EnvironmentRequest>();
  env->set_start_id("A1B2C3D4-0001_1700000000000");
  env->set_current_time(1700000000000);
  env->set_is_root(false);
  env->set_battery_status(80);
  out.push_back({3, 2, std::move(env)});
  auto app = std::make_unique<msg::AppRequest>();
  app->set_current_time(1700000000100);
  app->set_app_id("com.qorfinity.client");
  out.push_back({4, 1, std::move(app)});
  auto event = std::make_unique<msg::EventRequest>();
  event->set_current_time(1700000000200);
  event->set_app_id("com.qorfinity.client");
  out.push_back({5, 1, std::move(event)});
  auto play = std::make_unique<msg::PlayRequest>();
  play->set_current_time(1700000000300);
  play->set_play_id("video-42");
  out.push_back({6, 1, std::move(play)});
  auto music = std::make_unique<msg::MusicPlayRequest>();
  music->set_current_time(1700000000400);
  music->set_start_id("A1B2C3D4-0001_1700000000000");
  music->set_play_id("track-7");
  out.push_back({7, 1, std::move(music)});
  auto widget = std::make_unique<msg::WidgetRequest>();
  widget->set_current_time(1700000000500);
  widget->set_widget_id("home.banner");
  out.push_back({8, 3, std::move(widget)});
  return out;
}

std::string frameOf(const Prebuilt& m) {
  std::string body = m.request->SerializePartialAsString();
  auto n = static_cast<uint32_t>(body.size());
  std::string frame{static_cast<char>(m.typeCode), 2, static_cast<char>(m.ext & 0xff),
                    static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  return frame + body;
}

int oursSend(const Prebuilt& m) {
  MsgSender sender;
  if (!sender.ConSvr() || !sender.SendMsg(m.typeCode, m.ext, *m.request)) return -1;
  return sender.RcvRsp();
}

// Connect, write the whole frame, read the answer byte, close.
int rawSend(const sockaddr_in& addr, const std::string& frame) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int answer = -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
    char byte = 1;
    if (::recv(fd, &byte, 1, 0) == 1) answer = static_cast<signed char>(byte);
  }
  ::close(fd);
  return answer;
}

struct World {
  std::filesystem::path root;
  std::unique_ptr<TestCollector> collector;
  sockaddr_in addr{};
  std::vector<Prebuilt> messages = prebuiltMessages();
  std::vector<std::string> frames;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorfinity-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
    qf::platform::Sandbox::shared().setRoot(root);
    qf::platform::RunLoop::resetMain(qf::platform::RunLoop::Mode::RealTime);
    qf::tracker::setLogSink([](const std::string&) {});
    collector = std::make_unique<TestCollector>();
    qf::platform::AppSettings settings;
    settings.collector = collector->address();
    settings.collectorHosts = {settings.collector, settings.collector, settings.collector, settings.collector,
                               settings.collector};
    qf::platform::AppSettings::setShared(settings);
    qf::tracker::setArea(0);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(collector->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const auto& m : messages) frames.push_back(frameOf(m));
  }
  ~World() {
    collector.reset();
    qf::tracker::setLogSink(nullptr);
    std::error_code ec;
    if (root != "/tmp") std::filesystem::remove_all(root, ec);
  }
};

World* world = nullptr;

// One round of every kind through both sides, before timing: the collector
// must have seen the same frames, and both sides the answer 0.
bool sidesAgree(benchmark::State& state) {
  size_t before = world->collector->connections().size();
  for (const auto& m : world->messages) {
    if (oursSend(m) != 0) return state.SkipWithError("the sender got no success answer"), false;
  }
  for (const auto& frame : world->frames) {
    if (rawSend(world->addr, frame) != 0) return state.SkipWithError("the raw socket got no success answer"), false;
  }
  size_t kinds = world->messages.size();
  if (!world->collector->waitForConnections(before + 2 * kinds, 10)) {
    return state.SkipWithError("the collector saw a different number of frames"), false;
  }
  auto seen = world->collector->connections();
  for (size_t i = 0; i < kinds; ++i) {
    if (seen[before + i] != seen[before + kinds + i] || seen[before + i] != world->frames[i]) {
      return state.SkipWithError("the sender and the raw socket sent different frames"), false;
    }
  }
  return true;
}

void BM_TrackerUpload_Ours(benchmark::State& state) {
  if (!sidesAgree(state)) return;
  int failures = 0;
  for (auto _ : state) {
    for (const auto& m : world->messages) failures += oursSend(m) != 0;
  }
  if (failures > 0) state.SkipWithError("an upload failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world->messages.size()));
}

void BM_TrackerUpload_Raw(benchmark::State& state) {
  if (!sidesAgree(state)) return;
  int failures = 0;
  for (auto _ : state) {
    for (const auto& frame : world->frames) failures += rawSend(world->addr, frame) != 0;
  }
  if (failures > 0) state.SkipWithError("an upload failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world->frames.size()));
}

// The raw side plus the one step the sender must take that the raw side
// skips: resolving the collector's host before every attempt, with the
// system resolver and no hints (so glibc asks the kernel for the machine's
// addresses each time). Its distance to the raw row is that step's cost.
void BM_TrackerUpload_RawResolving(benchmark::State& state) {
  if (!sidesAgree(state)) return;
  const std::string host = world->collector->address().substr(0, world->collector->address().rfind(':'));
  int failures = 0;
  for (auto _ : state) {
    for (const auto& frame : world->frames) {
      addrinfo* results = nullptr;
      if (::getaddrinfo(host.c_str(), nullptr, nullptr, &results) != 0) {
        ++failures;
        continue;
      }
      ::freeaddrinfo(results);
      failures += rawSend(world->addr, frame) != 0;
    }
  }
  if (failures > 0) state.SkipWithError("an upload failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world->frames.size()));
}

BENCHMARK(BM_TrackerUpload_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackerUpload_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackerUpload_RawResolving)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, world); }
