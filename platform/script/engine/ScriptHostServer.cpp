#include "platform/script/engine/ScriptHostServer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/script/engine/ScriptFrames.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QF_HOST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QF_HOST_SANITIZED 1
#endif
#endif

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

// The host's own address space: what it has at start, the heap's cap and
// room for the largest frames both ways.
void boundMemory(size_t heapCap) {
#ifndef QF_HOST_SANITIZED
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t startKiB = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) startKiB = std::strtoull(line.c_str() + 7, nullptr, 10);
  if (startKiB == 0) return;
  const rlim_t limit = static_cast<rlim_t>(startKiB) * 1024 + heapCap + 6 * ScriptFrames::kMaxFrameBytes;
  const rlimit bound{limit, limit};
  ::setrlimit(RLIMIT_AS, &bound);
#else
  // The sanitizers reserve far more address space than they use.
  (void)heapCap;
#endif
}

}  // namespace

ScriptHostServer::ScriptHostServer(int fd) : fd_(fd) {}

void ScriptHostServer::prepareProcess(int fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The client may have gone before the line above took effect.
  if (::getppid() == 1) std::_Exit(0);
  ::signal(SIGPIPE, SIG_IGN);
  // A page that took the engine over would find nothing of the client's
  // open here but its own socket.
  ::close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  for (int other = 0; other < fd; ++other)
    if (other != STDERR_FILENO) ::close(other);
}

void ScriptHostServer::leave() { std::_Exit(0); }

int ScriptHostServer::serve() {
  json request;
  if (ScriptFrames::read(fd_, std::nullopt, request) != ScriptFrames::ReadEnd::kFrame) return 0;
  const bool opened = open(request);
  boundMemory(memoryCap_);
  if (!ScriptFrames::write(fd_, json{{"op", "opened"}, {"valid", opened}})) return 0;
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
    memoryCap_ = limits.memoryCap;
    page_ = std::make_unique<PageHeap>(std::move(limits));
    return page_->valid();
  }
  if (kind == "rules") {
    memoryCap_ = sizeOf(request, "memoryCap", RuleHeap::kDefaultMemoryCap);
    rules_ = std::make_unique<RuleHeap>(
        millisecondsOf(request, "timeLimitMs", RuleHeap::kDefaultTimeLimit), memoryCap_,
        millisecondsOf(request, "countBudgetMs", RuleHeap::kDefaultCountBudget),
        sizeOf(request, "textCap", RuleHeap::kDefaultTextCap), sizeOf(request, "listCap", RuleHeap::kDefaultListCap),
        clockOf(request).make());
    return rules_->valid();
  }
  return false;
}

json ScriptHostServer::runFrame(const std::string& script) {
  const PageRunResult result = page_->run(script);
  json frame{{"op", "result"}, {"status", pageRunStatusName(result.status)}, {"text", result.text},
             {"error", result.error},
             {"heapMicros", std::chrono::duration_cast<std::chrono::microseconds>(result.heapTime).count()}};
  if (result.value) frame["value"] = *result.value;
  return frame;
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
  json reply;
  if (op == "run" && page_) {
    reply = runFrame(ScriptFrames::text(request, "script"));
  } else if (op == "define") {
    reply = json{{"op", "defined"}, {"ok", define(request)}};
  } else if (op == "rule" && rules_) {
    const auto amount = request.find("amount");
    const RuleOutcome outcome = rules_->evaluateRule(
        ScriptFrames::text(request, "script"), amount != request.end() && amount->is_number_integer() ? amount->get<int64_t>() : 0);
    reply = json{{"op", "outcome"}, {"outcome", outcomeName(outcome)}, {"spent", rules_->budgetSpent()}};
  } else if (op == "spent" && rules_) {
    reply = json{{"op", "outcome"}, {"spent", rules_->budgetSpent()}};
  } else {
    reply = json{{"op", "refused"}};
  }
  if (!ScriptFrames::write(fd_, reply)) leave();
}

std::optional<json> ScriptHostServer::call(int index, const json& arguments, bool async) {
  // An answer that may come much later (a person answering a panel) costs
  // the run none of its time.
  if (async) page_->pauseRunClock();
  if (!ScriptFrames::write(fd_, json{{"op", "call"}, {"index", index}, {"args", arguments}})) leave();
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
    if (async) page_->resumeRunClock();
    const std::string kind = ScriptFrames::text(request, "kind");
    if (kind == "error") throw PageScriptError{ScriptFrames::text(request, "message")};
    if (kind == "value") return request.value("value", json());
    return std::nullopt;
  }
}

}  // namespace qf::platform::script
