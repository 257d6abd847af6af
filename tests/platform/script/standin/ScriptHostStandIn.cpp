// A script host of the tests' own, speaking the host's frames as a host that
// went wrong (or was taken over) would, and a small client for the cases
// that need a client process of their own. The first argument after the
// client's name picks the part:
//   silent        never answers its first frame
//   stops-reading answers its first frame, then stops reading mid-frame
//   wrong-answer  answers a run under another run's number
//   extra-frame   answers each run, then sends a frame nobody asked for
//   calls         answers a run with host calls, one after another, for ever
//   slow-value    says a run's script is over and its value as large as a
//                 frame may be, then sends a value of 3 MiB once 0.6 s
//                 have passed
//   ran-twice     says a run's script is over, twice
//   client        (no host argument) opens a page in the real host beside
//                 it, prints the value of `6 * 7` and the host's pid, then
//                 waits to be killed when given "wait"
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <chrono>

#include "platform/script/PageContext.h"
#include "platform/script/engine/ScriptFrames.h"

namespace {

using qf::platform::script::ScriptFrames;
using nlohmann::json;

constexpr int kSocket = 3;

[[noreturn]] void stay() {
  for (;;) ::pause();
}

json next() {
  json frame;
  if (ScriptFrames::read(kSocket, std::nullopt, frame) != ScriptFrames::ReadEnd::kFrame) std::_Exit(0);
  return frame;
}

void put(const json& frame) {
  if (ScriptFrames::write(kSocket, frame) != ScriptFrames::WriteEnd::kWritten) std::_Exit(0);
}

// A page run's result, or a rule's outcome, as an honest host answers.
json resultFor(const json& request, const std::string& text) {
  if (ScriptFrames::text(request, "op") == "rule")
    return json{{"op", "outcome"}, {"id", request.value("id", json())}, {"outcome", "pass"}, {"spent", false}};
  return json{{"op", "result"}, {"id", request.value("id", json())}, {"status", "ok"}, {"text", text},
              {"value", text}, {"error", ""}, {"heapMicros", 0}};
}

constexpr size_t kSlowValueBytes = size_t{3} << 20;

int host(const std::string& part, pid_t client) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Made before anything is asked: what follows "ran" is then only the
  // wait and the bytes, whatever this machine's load.
  std::string slowValue;
  if (part == "slow-value" || part == "ran-twice") slowValue = json(std::string(kSlowValueBytes, 'v')).dump();
  const json open = next();
  if (part == "silent") stay();
  put(json{{"op", "opened"}, {"valid", true}});
  for (;;) {
    if (part == "stops-reading") {
      // Takes a frame's length and a few of its bytes, then no more.
      char head[16];
      if (::recv(kSocket, head, sizeof head, MSG_WAITALL) <= 0) return 0;
      stay();
    }
    const json request = next();
    const auto id = ScriptFrames::serial(request, "id").value_or(0);
    if (ScriptFrames::text(request, "op") == "define") {
      put(json{{"op", "defined"}, {"id", id}, {"ok", true}});
    } else if (part == "wrong-answer") {
      json wrong = resultFor(request, "wrong");
      wrong["id"] = id + 1;
      put(wrong);
    } else if (part == "extra-frame") {
      put(resultFor(request, "first"));
      put(resultFor(request, "unasked"));
    } else if (part == "calls") {
      for (uint64_t call = 1;; ++call) {
        put(json{{"op", "call"}, {"id", call}, {"index", 0}, {"args", json::array()}});
        next();
      }
    } else if (part == "slow-value" || part == "ran-twice") {
      // The largest value a frame may hold, so the allowance it earns is
      // far beyond the wait below on any build and under any load.
      const json ran{{"op", "ran"}, {"id", id}, {"bytes", ScriptFrames::kMaxFrameBytes}};
      put(ran);
      if (part == "ran-twice") put(ran);
      // A slow machine turning a large value into its frame. The wait
      // starts after the run was sent, so it ends past the run's bound
      // (half a second from then) however fast this machine is.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      json result = resultFor(request, "");
      result.erase("text");
      result.erase("value");
      result["textIsValue"] = true;
      std::string frame = result.dump();
      frame.pop_back();
      frame += ",\"value\":" + slowValue + "}";
      if (ScriptFrames::writeText(kSocket, frame) != ScriptFrames::WriteEnd::kWritten) return 0;
    } else {
      return 2;
    }
  }
}

int client(bool wait) {
  qf::platform::script::PageContext page;
  const auto result = page.run("6 * 7");
  std::cout << "value " << result.text << " status " << qf::platform::script::pageRunStatusName(result.status)
            << " error " << result.error << " host " << page.hostProcess() << std::endl;
  if (wait) stay();
  return result.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "client") return client(argc > 2 && std::string(argv[2]) == "wait");
  constexpr const char* kClient = "--client=";
  if (first.rfind(kClient, 0) != 0 || argc < 3) return 2;
  return host(argv[2], static_cast<pid_t>(std::strtol(first.c_str() + std::strlen(kClient), nullptr, 10)));
}
