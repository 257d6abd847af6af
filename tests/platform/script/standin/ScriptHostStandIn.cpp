// A script host of the tests' own, speaking the host's frames as a host that
// went wrong (or was taken over) would, and a small client for the cases
// that need a client process of their own. The first argument after the
// client's name picks the part:
//   silent        never answers its first frame
//   stops-reading answers its first frame, then stops reading mid-frame
//   wrong-answer  answers a run under another run's number
//   extra-frame   answers each run, then sends a frame nobody asked for
//   calls         answers a run with host calls, one after another, for ever
//   slow-value    says a run's script is over (and its value as large as a
//                 frame may be), then sends the value's frame, a text, in
//                 pieces each due 100 ms after the last, at a quarter above
//                 the least pace, for a fifth of the crossing's ceiling
//   ran-twice     says a run's script is over, twice
//   ran-then-late says a run's script is over (its value as large as a
//                 frame may be), then nothing for 15 s, then the value
//   calls-ahead   answers a run with host calls, each call's length sent
//                 before the answer to the last is read, for 60 s, then
//                 with a result
//   long-frame    answers each request with a frame as long as a frame may
//                 be: its length and a few bytes, the rest 15 s later
//   many-values   answers each request with a frame as long as a frame may
//                 be, of zeros
//   value-at-least-pace  says a run's script is over, waits a fifth of
//                 the crossing's ceiling, then sends a value of a frame's
//                 whole size at 51/50 of the least pace
//   value-below-least-pace  the same at once, at a quarter of the least pace
//   short-strings says a run's script is over, then sends a value of 2 Mi
//                 strings of 12 characters (30 MiB) at once
//   text-value    says a run's script is over, then sends a value that is
//                 a text a byte longer than a page's text cap, at once
//   empty-objects, empty-arrays, nested-arrays  says a run's script is
//                 over, then sends a value of `{}`s, of `[]`s or of arrays
//                 nested to the depth cap, as long as a page's text cap, at
//                 once
//   long-text, long-error  the same with a result whose text is seven times
//                 a page's text cap, or whose error is a byte longer than it
//   late-text     the same with a result whose text is escapes, a hundred
//                 more than a page's text cap, and whose value is as many
//                 zeros as a page's heap could hold: all but its last bytes
//                 at once, the rest a few bytes every 100 ms until 19/20 of
//                 the crossing's ceiling
//   late-call     answers a run with a call of function 0 of the same
//                 text and zeros: all but its last bytes at once, the rest
//                 a second after the run was asked; then nothing more
//   text-at-cap, text-past-cap  answers the page's first run at once,
//                 with no word of its script's end first, with a result
//                 whose text is as long as a page's text cap, or a byte
//                 longer
//   result-waiting, result-no-host  answers each run with that status,
//                 which no run ends with
//   unasked-after answers each request, and in the same write sends a
//                 frame nobody asked for
//   leaves-after  answers the first request, then exits
//   client        (no host argument) opens a page in the real host beside
//                 it, prints the value of `6 * 7` and the host's pid, then
//                 waits to be killed when given "wait"
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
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

void putRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(kSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::_Exit(0);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// `bytes` of `unit` over and over (whole units), sent from a small buffer:
// a bulk costs no time to make before the bytes that matter.
void putRepeated(std::string_view unit, size_t bytes) {
  std::string chunk;
  while (chunk.size() < (size_t{64} << 10)) chunk += unit;
  while (bytes > 0) {
    const size_t n = std::min(bytes, chunk.size());
    putRaw(std::string_view(chunk).substr(0, n));
    bytes -= n;
  }
}

std::string head(size_t size) {
  const char bytes[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                         static_cast<char>(size)};
  return std::string(bytes, sizeof bytes);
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

// A value streamed in pieces 100 ms apart at a quarter above the least
// pace, for a fifth of the crossing's ceiling: pauses and a pace far from
// their bounds leave only the run's bound, which the stream outlasts, to
// decide, and its text (a few MiB) is read well within the ceiling.
constexpr auto kEvery = std::chrono::milliseconds(100);
constexpr auto kSlowFor = ScriptFrames::kCrossingCeiling / 5;
constexpr size_t kSlowPieces = kSlowFor / kEvery;
constexpr size_t kSlowTextBytes = ScriptFrames::kLeastBytesPerSecond * 5 / 4 * kSlowFor.count() / 1000;
// Far past any bound the cases set for these hosts, and well within what a
// claim of a whole frame would buy at the least pace, had a claim bought
// anything.
constexpr auto kLate = std::chrono::seconds(15);

// What a page's script heap can write and hold, for the parts that reach
// them.
constexpr size_t kTextCap = qf::platform::script::PageLimits::kDefaultTextCap;
constexpr size_t kHeapZeros = (qf::platform::script::PageLimits::kDefaultMemoryCap >> 4) - 1024;

// `[` `unit` `,` `unit` ... `]`, as long as `bytes` allows.
std::string listOf(const std::string& unit, size_t bytes) {
  std::string list = "[";
  list.reserve(bytes);
  while (list.size() + unit.size() + 2 <= bytes) {
    if (list.size() > 1) list += ',';
    list += unit;
  }
  return list + "]";
}

// A frame whose building costs the client what a frame's bytes or its
// reader's time bound (without its length); none for another part.
std::string costlyFrame(const std::string& part) {
  if (part == "late-call" || part == "late-text") {
    // A text of escapes, each one byte, as long as a text a little past the
    // cap is written at its worst, then as many zeros as a page's heap
    // could hold.
    std::string start = part == "late-call" ? R"({"op":"call","id":1,"index":0,"pad":")"
                                            : R"({"op":"result","id":1,"status":"ok","error":"","heapMicros":0,"text":")";
    std::string end = part == "late-call" ? R"(","args":[[)" : R"(","value":[)";
    for (size_t i = 0; i < kHeapZeros; ++i) end += i ? ",0" : "0";
    end += part == "late-call" ? "]]}" : "]}";
    const size_t escapes = kTextCap + 100;
    start.reserve(start.size() + 6 * escapes + end.size());
    for (size_t i = 0; i < escapes; ++i) start += "\\u0001";
    return start + end;
  }
  std::string value = "1";
  if (part == "empty-objects") value = listOf("{}", kTextCap);
  if (part == "empty-arrays") value = listOf("[]", kTextCap);
  // The frame is one level and its value a second: each array within is
  // as deep as the cap allows.
  if (part == "nested-arrays") value = listOf(std::string(510, '[') + std::string(510, ']'), kTextCap);
  if (value == "1" && part != "long-text" && part != "long-error") return {};
  json result{{"op", "result"}, {"id", 1}, {"status", "ok"}, {"text", ""}, {"error", ""}, {"heapMicros", 0}};
  if (part == "long-text") result["text"] = std::string(7 * kTextCap, 'v');
  if (part == "long-error") {
    result["status"] = "exception";
    result["error"] = std::string(kTextCap + 1, 'e');
  }
  std::string frame = result.dump();
  frame.pop_back();
  return frame + R"(,"value":)" + value + "}";
}

int host(const std::string& part, pid_t client) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The bulk is made once the host is opened, before it answers and
  // before anything is asked: what follows "ran" is then only the wait and
  // the bytes, whatever this machine's load, and a spare that is never
  // opened takes no time from the case beside it.
  const json open = next();
  if (part == "silent") stay();
  // The run asked is the page's first.
  std::string slowFrame;
  if (part == "slow-value" || part == "ran-twice" || part == "ran-then-late") {
    json result = resultFor(json{{"id", 1}}, "");
    result.erase("text");
    result.erase("value");
    slowFrame = result.dump();
    slowFrame.pop_back();
    slowFrame += ",\"text\":\"" + std::string(kSlowTextBytes, 'v') + "\"}";
    slowFrame.insert(0, head(slowFrame.size()));
  }
  // Nearly a whole frame, streamed as it is sent: a text, or zeros (as many
  // values as its bytes hold; "[0,0,...,0]" is odd in length).
  const size_t bulkBytes = ScriptFrames::kMaxFrameBytes - (part == "many-values" ? 257 : 256);
  // A result as long as a frame may be, its value one text (or 2 Mi short
  // ones).
  std::string capValue;
  if (part == "value-at-least-pace" || part == "value-below-least-pace") {
    capValue = json{{"op", "result"}, {"id", 1}, {"status", "ok"}, {"error", ""}, {"heapMicros", 0},
                    {"textIsValue", true}}.dump();
    capValue.pop_back();
    capValue += ",\"value\":\"";
    capValue.append(ScriptFrames::kMaxFrameBytes - capValue.size() - 2, 'v');
    capValue += "\"}";
  }
  if (part == "text-value") {
    capValue = json{{"op", "result"},
                    {"id", 1},
                    {"status", "ok"},
                    {"error", ""},
                    {"heapMicros", 0},
                    {"textIsValue", true},
                    {"value", std::string(qf::platform::script::PageLimits::kDefaultTextCap + 1, 'v')}}
                   .dump();
  }
  if (part == "short-strings") {
    capValue = json{{"op", "result"}, {"id", 1}, {"status", "ok"}, {"error", ""}, {"heapMicros", 0},
                    {"text", ""}}.dump();
    capValue.pop_back();
    capValue += ",\"value\":[";
    capValue.reserve(capValue.size() + (size_t{2} << 20) * 15 + 2);
    for (size_t i = 0; i < (size_t{2} << 20); ++i) capValue += i ? ",\"abcdefghijkl\"" : "\"abcdefghijkl\"";
    capValue += "]}";
  }
  // Its length before it, as it is sent.
  if (!capValue.empty()) capValue.insert(0, head(capValue.size()));
  const std::string costly = costlyFrame(part);
  // Made before it answers, as the bulks above are: the run's answer
  // reaches the client within the run's time, whatever this machine's load.
  std::string capText;
  if (part == "text-at-cap" || part == "text-past-cap") {
    capText = json{{"op", "result"},
                   {"id", 1},
                   {"status", "ok"},
                   {"text", std::string(kTextCap + (part == "text-past-cap" ? 1 : 0), 'v')},
                   {"value", 1},
                   {"error", ""},
                   {"heapMicros", 0}}
                  .dump();
    capText.insert(0, head(capText.size()));
  }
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
    } else if (part == "slow-value" || part == "ran-twice" || part == "ran-then-late") {
      // The largest value a frame may hold: a claim that would buy seconds
      // if a claim bought anything.
      const json ran{{"op", "ran"}, {"id", id}, {"bytes", ScriptFrames::kMaxFrameBytes}};
      put(ran);
      if (part == "ran-twice") put(ran);
      if (part == "ran-then-late") {
        std::this_thread::sleep_for(kLate);
        putRaw(slowFrame);
        continue;
      }
      // A slow machine turning a large value into its frame, a piece at a
      // time: the pieces keep coming well within any grace and faster than
      // the least pace, and end past the run's bound. Each is due at its
      // own time, so a piece this process was late with is caught up on,
      // not added to every later one.
      const size_t piece = (slowFrame.size() + kSlowPieces - 1) / kSlowPieces;
      auto due = std::chrono::steady_clock::now();
      for (size_t at = 0; at < slowFrame.size(); at += piece) {
        due += kEvery;
        std::this_thread::sleep_until(due);
        putRaw(std::string_view(slowFrame).substr(at, piece));
      }
    } else if (part == "calls-ahead") {
      // Each answer is read only once the next call's length is sent, so
      // the client always finds a frame waiting.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      std::string call = json{{"op", "call"}, {"id", 1}, {"index", 0}, {"args", json::array()}}.dump();
      putRaw(head(call.size()) + call);
      for (uint64_t n = 2; std::chrono::steady_clock::now() < until; ++n) {
        call = json{{"op", "call"}, {"id", n}, {"index", 0}, {"args", json::array()}}.dump();
        putRaw(head(call.size()));
        next();
        putRaw(call);
      }
      next();
      put(resultFor(request, "held"));
    } else if (part == "long-frame" || part == "many-values") {
      // The answer with a field "pad" holding the bulk, blanks making it
      // exactly as long as a frame may be.
      std::string start = resultFor(request, "long").dump();
      start.pop_back();
      start += ",\"pad\":";
      const std::string end = std::string(ScriptFrames::kMaxFrameBytes - start.size() - bulkBytes - 1, ' ') + "}";
      putRaw(head(ScriptFrames::kMaxFrameBytes) + start);
      if (part == "long-frame") {
        putRaw('"' + std::string(15, 'v'));
        std::this_thread::sleep_for(kLate);
        putRepeated("v", bulkBytes - 17);
        putRaw("\"");
      } else {
        putRaw("[");
        putRepeated("0,", bulkBytes - 3);
        putRaw("0]");
      }
      putRaw(end);
    } else if (part == "value-at-least-pace" || part == "value-below-least-pace" || part == "short-strings" ||
               part == "text-value") {
      put(json{{"op", "ran"}, {"id", id}});
      // The run asked is the page's first.
      const std::string& frame = capValue;
      if (part == "short-strings" || part == "text-value") {
        putRaw(frame);
        continue;
      }
      const bool above = part == "value-at-least-pace";
      if (above) std::this_thread::sleep_for(ScriptFrames::kCrossingCeiling / 5);
      // Held to its pace on average, whatever this machine's load.
      const double pace = static_cast<double>(ScriptFrames::kLeastBytesPerSecond) * (above ? 51.0 / 50 : 0.25);
      const auto started = std::chrono::steady_clock::now();
      for (size_t at = 0; at < frame.size();) {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started;
        const size_t due = std::min(frame.size(), static_cast<size_t>(pace * since.count()) + 1);
        if (due > at) putRaw(std::string_view(frame).substr(at, due - at));
        at = std::max(at, due);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else if (!costly.empty()) {
      // The run asked is the page's first.
      const auto asked = std::chrono::steady_clock::now();
      if (part != "late-call") put(json{{"op", "ran"}, {"id", id}});
      const std::string frame = head(costly.size()) + costly;
      if (part != "late-call" && part != "late-text") {
        putRaw(frame);
        continue;
      }
      constexpr size_t kLast = size_t{64} << 10;
      std::string_view bytes(frame);
      putRaw(bytes.substr(0, bytes.size() - kLast));
      bytes.remove_prefix(bytes.size() - kLast);
      if (part == "late-call") {
        std::this_thread::sleep_until(asked + std::chrono::seconds(1));
        putRaw(bytes);
        stay();
      }
      // Coming all the while, as a slow honest host's bytes do.
      const auto due = asked + ScriptFrames::kCrossingCeiling * 19 / 20;
      while (std::chrono::steady_clock::now() + kEvery < due) {
        std::this_thread::sleep_for(kEvery);
        putRaw(bytes.substr(0, 64));
        bytes.remove_prefix(64);
      }
      std::this_thread::sleep_until(due);
      putRaw(bytes);
    } else if (!capText.empty()) {
      putRaw(capText);
    } else if (part == "result-waiting" || part == "result-no-host") {
      json odd = resultFor(request, "odd");
      odd["status"] = part == "result-waiting" ? "waiting" : "no script host";
      put(odd);
    } else if (part == "unasked-after") {
      // In one write: once the answer is read, the unasked frame is there.
      const std::string answer = resultFor(request, "answered").dump();
      const std::string unasked = resultFor(request, "unasked").dump();
      putRaw(head(answer.size()) + answer + head(unasked.size()) + unasked);
    } else if (part == "leaves-after") {
      put(resultFor(request, "last"));
      std::_Exit(0);
    } else {
      return 2;
    }
  }
}

int client(bool wait) {
  // What is under test is the host's end, not how fast it starts or runs.
  qf::platform::script::PageLimits limits;
  limits.timeLimit = std::chrono::minutes(1);
  limits.startWait = std::chrono::minutes(1);
  qf::platform::script::PageContext page(limits);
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
