#include "platform/script/engine/ScriptHostServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "platform/runtime/BoundedJson.h"
#include "platform/script/engine/HostConfinement.h"
#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script {
namespace {

using nlohmann::json;

std::chrono::milliseconds millisecondsOf(const json& request, const char* key, std::chrono::milliseconds otherwise) {
  const auto it = request.find(key);
  if (it == request.end() || !it->is_number_integer() || it->get<int64_t>() < 0) return otherwise;
  return std::chrono::milliseconds(it->get<int64_t>());
}

size_t sizeOf(const json& request, const char* key, size_t otherwise) {
  const auto it = request.find(key);
  if (it == request.end() || !it->is_number_unsigned()) return otherwise;
  return it->get<size_t>();
}

HostClock clockOf(const json& request) {
  HostClock clock;
  if (const auto it = request.find("clockStep"); it != request.end() && it->is_number_integer() && *it >= 0)
    clock.step = std::chrono::milliseconds(it->get<int64_t>());
  return clock;
}

// The host's own address space: what it has at start, room for the largest
// heap a client gives and for the largest frames both ways. Bounded before
// the first frame, which names the heap's own cap (its allocator counts
// that one).
void boundMemory() {
#ifndef QF_HOST_SANITIZED
  constexpr size_t kLargestHeap = size_t{64} << 20;
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t startKiB = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) startKiB = std::strtoull(line.c_str() + 7, nullptr, 10);
  if (startKiB == 0) return;
  const rlim_t limit = static_cast<rlim_t>(startKiB) * 1024 + kLargestHeap + 6 * ScriptFrames::kMaxFrameBytes;
  const rlimit bound{limit, limit};
  ::setrlimit(RLIMIT_AS, &bound);
#endif
  // (The sanitizers reserve far more address space than they use.)
}

// A host that serves nothing says why where its client's errors go.
void keepTold(int told) {
  if (told < 0) return;
  ::dup2(told, STDERR_FILENO);
  ::close(told);
}

}  // namespace

ScriptHostServer::ScriptHostServer(int fd) : fd_(fd) {}

bool ScriptHostServer::prepareProcess(int fd, pid_t client, std::string* why) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (client <= 0) {
    if (why) *why = "no client named (--client=PID)";
    return false;
  }
  // The client may have gone before the line above took effect; the host
  // then has another parent, and nobody is left to tell: its standard error
  // is still the client's, often a terminal it shares with others. (A client
  // that is the first process of its namespace is the parent 1 here, and
  // that is no reason to leave.)
  if (::getppid() != client) {
    if (why) why->clear();
    return false;
  }
  ::signal(SIGPIPE, SIG_IGN);
  // A page that took the engine over would find nothing of the client's
  // open here but its own socket. Its standard error is the person's
  // terminal as often as not: the host's goes nowhere, the client's is
  // kept aside only until the filter is in, so a refused filter is told.
  ::close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  const int told = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, fd + 1);
  for (int other = 0; other < fd; ++other) ::close(other);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0 || ::dup2(nowhere, STDERR_FILENO) != STDERR_FILENO) {
    if (why) *why = std::string("no /dev/null: ") + std::strerror(errno);
    keepTold(told);
    return false;
  }
  if (nowhere != STDERR_FILENO) ::close(nowhere);
  // The zone's file is read now: a confined host opens none.
  ::tzset();
  boundMemory();
  if (!HostConfinement::apply(fd, why)) {
    keepTold(told);
    return false;
  }
  if (told >= 0) ::close(told);
  return true;
}

void ScriptHostServer::leave() { std::_Exit(0); }

void ScriptHostServer::send(const json& frame) {
  if (ScriptFrames::write(fd_, frame) != ScriptFrames::WriteEnd::kWritten) leave();
}

int ScriptHostServer::serve() {
  json request;
  if (ScriptFrames::read(fd_, std::nullopt, request) != ScriptFrames::ReadEnd::kFrame) return 0;
  const bool opened = open(request);
  send(json{{"op", "opened"}, {"valid", opened}});
  for (;;) {
    if (ScriptFrames::read(fd_, std::nullopt, request) != ScriptFrames::ReadEnd::kFrame) return 0;
    handle(request);
  }
}

bool ScriptHostServer::open(const json& request) {
  const std::string kind = ScriptFrames::text(request, "kind");
  if (kind == "page") {
    PageLimits limits;
    limits.memoryCap = sizeOf(request, "memoryCap", limits.memoryCap);
    limits.timeLimit = millisecondsOf(request, "timeLimitMs", limits.timeLimit);
    limits.textCap = sizeOf(request, "textCap", limits.textCap);
    limits.listCap = sizeOf(request, "listCap", limits.listCap);
    limits.clock = clockOf(request).make();
    page_ = std::make_unique<PageHeap>(std::move(limits));
    // The client waits for a run no longer than its bound; turning a large
    // value into a frame is given time by its size, once the script is over.
    page_->onScriptEnded([this] { send(json{{"op", "ran"}, {"id", run_}}); });
    return page_->valid();
  }
  if (kind == "rules") {
    rules_ = std::make_unique<RuleHeap>(
        millisecondsOf(request, "timeLimitMs", RuleHeap::kDefaultTimeLimit),
        sizeOf(request, "memoryCap", RuleHeap::kDefaultMemoryCap),
        millisecondsOf(request, "countBudgetMs", RuleHeap::kDefaultCountBudget),
        sizeOf(request, "textCap", RuleHeap::kDefaultTextCap), sizeOf(request, "listCap", RuleHeap::kDefaultListCap),
        clockOf(request).make());
    return rules_->valid();
  }
  return false;
}

void ScriptHostServer::runFrame(const json& request) {
  const json id = request.value("id", json());
  const json outer = std::exchange(run_, id);
  PageHeap::RawValue raw;
  // The value sits one level down in its frame, which the client reads
  // with the one reader's depth limit.
  raw.maxDepth = BoundedJson::kMaxDepth - 1;
  const PageRunResult result = page_->run(ScriptFrames::text(request, "script"), &raw);
  run_ = outer;
  json frame{{"op", "result"}, {"id", id}, {"status", pageRunStatusName(result.status)}, {"error", result.error},
             {"heapMicros", std::chrono::duration_cast<std::chrono::microseconds>(result.heapTime).count()}};
  if (raw.textIsValue) {
    frame["textIsValue"] = true;
  } else {
    frame["text"] = result.text;
  }
  std::string text = frame.dump(-1, ' ', false, json::error_handler_t::replace);
  // The engine's JSON goes in as it is: a value of mebibytes is not read
  // and written again here.
  if (raw.json) {
    text.pop_back();
    text += ",\"value\":";
    text += *raw.json;
    text += '}';
  }
  if (ScriptFrames::writeText(fd_, text) != ScriptFrames::WriteEnd::kWritten) leave();
}

bool ScriptHostServer::define(const json& request) {
  if (!page_) return false;
  const std::string how = ScriptFrames::text(request, "how");
  const std::string path = ScriptFrames::text(request, "path");
  if (how == "value") return page_->defineValue(path, request.value("value", json()));
  if (how == "alias") return page_->defineGlobalAlias(path);
  const auto index = request.find("index");
  if (index == request.end() || !index->is_number_integer()) return false;
  const int at = index->get<int>();
  const bool async = how == "async";
  auto function = [this, at, async](const json& arguments) { return call(at, arguments, async); };
  if (how == "function" || async) return page_->defineFunction(path, std::move(function));
  if (how == "getter") return page_->defineGetter(path, std::move(function));
  return false;
}

void ScriptHostServer::handle(const json& request) {
  const std::string op = ScriptFrames::text(request, "op");
  const json id = request.value("id", json());
  if (op == "run" && page_) return runFrame(request);
  if (op == "define") return send(json{{"op", "defined"}, {"id", id}, {"ok", define(request)}});
  if (op == "rule" && rules_) {
    const auto amount = request.find("amount");
    const RuleOutcome outcome = rules_->evaluateRule(
        ScriptFrames::text(request, "script"), amount != request.end() && amount->is_number_integer() ? amount->get<int64_t>() : 0);
    return send(json{{"op", "outcome"}, {"id", id}, {"outcome", outcomeName(outcome)}, {"spent", rules_->budgetSpent()}});
  }
  send(json{{"op", "refused"}, {"id", id}});
}

std::optional<json> ScriptHostServer::call(int index, const json& arguments, bool async) {
  const uint64_t id = ++calls_;
  // An answer that may come much later (a person answering a panel) costs
  // the run none of its time.
  if (async) page_->pauseRunClock();
  send(json{{"op", "call"}, {"id", id}, {"index", index}, {"args", arguments}});
  json request;
  for (;;) {
    if (ScriptFrames::read(fd_, std::nullopt, request) != ScriptFrames::ReadEnd::kFrame) leave();
    const std::string op = ScriptFrames::text(request, "op");
    if (op != "answer") {
      // The client's own work inside the call (a nested run, a definition)
      // runs on the run's time.
      if (async) page_->resumeRunClock();
      handle(request);
      if (async) page_->pauseRunClock();
      continue;
    }
    // An answer to another call: the pair is broken.
    if (ScriptFrames::serial(request, "id") != id) leave();
    if (async) page_->resumeRunClock();
    const std::string kind = ScriptFrames::text(request, "kind");
    if (kind == "error") throw PageScriptError{ScriptFrames::text(request, "message")};
    if (kind == "value") return request.value("value", json());
    return std::nullopt;
  }
}

}  // namespace qf::platform::script
