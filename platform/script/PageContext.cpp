#include "platform/script/PageContext.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"

namespace qf::platform::script {

using nlohmann::json;
using Duration = std::chrono::steady_clock::duration;

namespace {


PageRunResult failed(PageRunStatus status, std::string error) {
  PageRunResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

json answerFrame(const std::optional<json>& value) {
  if (!value) return json{{"op", "answer"}, {"kind", "undefined"}};
  return json{{"op", "answer"}, {"kind", "value"}, {"value", *value}};
}

json errorFrame(std::string message) {
  return json{{"op", "answer"}, {"kind", "error"}, {"message", std::move(message)}};
}

}  // namespace

struct PageContext::State {
  struct Function {
    HostFunction sync;
    AsyncHostFunction async;
  };
  enum class PumpEnd { kDone, kWaiting };

  std::weak_ptr<State> self;
  std::unique_ptr<ScriptHostProcess> host;
  pid_t pid = -1;
  bool valid = false;
  Duration bound{};
  std::vector<Function> functions;
  // Host calls being answered now.
  int depth = 0;
  // The host's time spent on the run under way, as the client waited for it.
  Duration hostWait{};
  // Why the host is gone: how the run under way when it went failed, and
  // how every later run fails.
  std::optional<PageRunResult> endedNow;
  std::optional<PageRunResult> ended;
  uint64_t serial = 0;
  // The asynchronous call being dispatched now, and its answer if it came
  // before the function returned.
  uint64_t dispatching = 0;
  std::optional<json> early;
  // The call a started run waits for, and what gets the run's result.
  uint64_t waitingSerial = 0;
  Done waitingDone;

  PageRunResult failure() const { return endedNow ? *endedNow : ended.value_or(PageRunResult{}); }

  void end(PageRunStatus status, std::string why) {
    if (host) host->end();
    if (ended) return;
    endedNow = failed(status, std::move(why));
    ended = failed(PageRunStatus::kException, "the page's script host was ended");
  }

  // A run of its own begins: an earlier run's end is no longer its own.
  void beginOuterRun() {
    hostWait = {};
    endedNow.reset();
  }

  bool send(const json& frame) {
    if (host && host->send(frame)) return true;
    end(PageRunStatus::kException, "the page's script host went away");
    return false;
  }

  // Reads the host's frames until one whose op is `until` (into `out`), or
  // until a call waits for a later answer (only where `mayWait`). A host
  // that outlives the run's bound, breaks the pair or goes away is ended.
  PumpEnd pump(const char* until, json& out, bool mayWait) {
    for (;;) {
      if (!host || !host->running()) {
        end(PageRunStatus::kException, "the page's script host went away");
        return PumpEnd::kDone;
      }
      json frame;
      Duration waited{};
      const auto read = host->receive(std::max(bound - hostWait, Duration{}), frame, &waited);
      hostWait += waited;
      if (read == ScriptFrames::ReadEnd::kTimedOut) {
        Runtime::report(Runtime::Severity::Warning,
                        "A page's script ran past its time limit and the grace after it; its script host was ended");
        end(PageRunStatus::kTimeLimit, pageRunStatusName(PageRunStatus::kTimeLimit));
        return PumpEnd::kDone;
      }
      if (read != ScriptFrames::ReadEnd::kFrame) {
        end(PageRunStatus::kException, "the page's script host went away");
        return PumpEnd::kDone;
      }
      const std::string op = ScriptFrames::text(frame, "op");
      if (op == until) {
        out = std::move(frame);
        return PumpEnd::kDone;
      }
      if (op != "call") {
        end(PageRunStatus::kException, "the page's script host sent what it may not");
        return PumpEnd::kDone;
      }
      if (dispatch(frame, mayWait)) return PumpEnd::kWaiting;
    }
  }

  // Answers one host call; true when the run now waits for a later answer.
  bool dispatch(const json& frame, bool mayWait) {
    const auto index = frame.find("index");
    if (index == frame.end() || !index->is_number_unsigned() || index->get<size_t>() >= functions.size()) {
      end(PageRunStatus::kException, "the page's script host sent what it may not");
      return false;
    }
    // Copies: the function may define others, or release the context.
    const Function function = functions[index->get<size_t>()];
    const json arguments = frame.contains("args") && frame["args"].is_array() ? frame["args"] : json::array();
    auto keep = self.lock();
    if (function.sync) {
      json answer;
      ++depth;
      try {
        answer = answerFrame(function.sync(arguments));
      } catch (const PageScriptError& error) {
        answer = errorFrame(error.message);
      } catch (const std::exception& error) {
        answer = errorFrame(std::string("host function failed: ") + error.what());
      } catch (...) {
        answer = errorFrame("host function failed");
      }
      --depth;
      send(answer);
      return false;
    }
    const uint64_t call = ++serial;
    const bool canWait = mayWait && depth == 0;
    const uint64_t outerDispatching = std::exchange(dispatching, call);
    auto outerEarly = std::exchange(early, std::nullopt);
    ++depth;
    try {
      function.async(arguments, Reply(self, call, canWait));
    } catch (const std::exception& error) {
      if (!early) early = errorFrame(std::string("host function failed: ") + error.what());
    } catch (...) {
      if (!early) early = errorFrame("host function failed");
    }
    --depth;
    auto answer = std::exchange(early, std::move(outerEarly));
    dispatching = outerDispatching;
    if (answer) {
      send(*answer);
      return false;
    }
    if (canWait) {
      waitingSerial = call;
      return true;
    }
    // Nothing here can wait: the call answers undefined, a later answer is
    // ignored.
    send(answerFrame(std::nullopt));
    return false;
  }

  PageRunResult resultOf(const json& frame) const {
    if (ended) return failure();
    const auto status = pageRunStatusNamed(ScriptFrames::text(frame, "status"));
    if (!status || *status == PageRunStatus::kWaiting)
      return failed(PageRunStatus::kException, "the page's script host sent what it may not");
    PageRunResult result;
    result.status = *status;
    result.text = ScriptFrames::text(frame, "text");
    result.error = ScriptFrames::text(frame, "error");
    if (const auto value = frame.find("value"); value != frame.end()) result.value = *value;
    if (const auto micros = frame.find("heapMicros"); micros != frame.end() && micros->is_number_integer())
      result.heapTime = std::chrono::microseconds(std::max<int64_t>(micros->get<int64_t>(), 0));
    return result;
  }

  // A started run goes on after its wait; `done` gets it when it ends.
  void goOn(Done done) {
    json out;
    if (pump("result", out, true) == PumpEnd::kWaiting) {
      waitingDone = std::move(done);
      return;
    }
    const PageRunResult result = resultOf(out);
    if (done) done(result);
  }

  void answer(uint64_t call, json frame) {
    if (call == dispatching && !early) {
      early = std::move(frame);
      return;
    }
    if (call != waitingSerial) return;
    auto keep = self.lock();
    waitingSerial = 0;
    Done done = std::move(waitingDone);
    waitingDone = nullptr;
    if (!send(frame)) {
      if (done) done(failure());
      return;
    }
    goOn(std::move(done));
  }

  bool define(json frame) {
    if (!valid || ended) return false;
    frame["op"] = "define";
    const Duration kept = std::exchange(hostWait, Duration{});
    json out;
    const bool sent = send(frame);
    if (sent) pump("defined", out, false);
    if (depth > 0 || waitingSerial) hostWait = kept;
    return sent && !ended && ScriptFrames::flag(out, "ok");
  }
};

PageContext::Reply::Reply(std::weak_ptr<State> state, uint64_t serial, bool mayWait)
    : state_(std::move(state)), serial_(serial), mayWait_(mayWait) {}

void PageContext::Reply::operator()(std::optional<json> value) const {
  if (auto state = state_.lock()) state->answer(serial_, answerFrame(value));
}

void PageContext::Reply::fail(std::string message) const {
  if (auto state = state_.lock()) state->answer(serial_, errorFrame(std::move(message)));
}

PageContext::PageContext(PageLimits limits) : state_(std::make_shared<State>()) {
  State& state = *state_;
  state.self = state_;
  state.bound = limits.timeLimit + limits.grace.value_or(PageLimits::kDefaultGrace);
  const PageRunResult noHeap = failed(PageRunStatus::kMemoryCap, "the page has no script heap");
  state.host = std::make_unique<ScriptHostProcess>();
  if (!state.host->running()) {
    state.ended = noHeap;
    return;
  }
  state.pid = state.host->pid();
  json open{{"op", "open"},
            {"kind", "page"},
            {"memoryCap", limits.memoryCap},
            {"timeLimitMs", limits.timeLimit.count()},
            {"textCap", limits.textCap},
            {"listCap", limits.listCap}};
  if (limits.hostClock.step) open["clockStep"] = limits.hostClock.step->count();
  state.valid = state.host->open(open);
  if (!state.valid) state.ended = noHeap;
}

PageContext::~PageContext() = default;

bool PageContext::valid() const { return state_->valid && !state_->ended; }

pid_t PageContext::hostProcess() const { return state_->pid; }

bool PageContext::answering() const { return state_->depth > 0; }

bool PageContext::waiting() const { return state_->waitingSerial != 0; }

bool PageContext::defineFunction(std::string_view path, HostFunction function) {
  if (!function || state_->functions.size() >= 0x7fff) return false;
  state_->functions.push_back({std::move(function), nullptr});
  return state_->define({{"how", "function"}, {"path", path}, {"index", state_->functions.size() - 1}});
}

bool PageContext::defineAsyncFunction(std::string_view path, AsyncHostFunction function) {
  if (!function || state_->functions.size() >= 0x7fff) return false;
  state_->functions.push_back({nullptr, std::move(function)});
  return state_->define({{"how", "async"}, {"path", path}, {"index", state_->functions.size() - 1}});
}

bool PageContext::defineGetter(std::string_view path, HostFunction getter) {
  if (!getter || state_->functions.size() >= 0x7fff) return false;
  state_->functions.push_back({std::move(getter), nullptr});
  return state_->define({{"how", "getter"}, {"path", path}, {"index", state_->functions.size() - 1}});
}

bool PageContext::defineValue(std::string_view path, const json& value) {
  return state_->define({{"how", "value"}, {"path", path}, {"value", value}});
}

bool PageContext::defineGlobalAlias(std::string_view name) {
  return state_->define({{"how", "alias"}, {"path", name}});
}

PageRunResult PageContext::run(std::string_view script) {
  auto state = state_;
  if (!state->valid || state->ended) {
    if (state->depth == 0) state->endedNow.reset();
    return state->failure();
  }
  // A run of its own gets the whole bound; one inside a host call, or
  // beside a run that waits, is part of that run's.
  const Duration kept = state->hostWait;
  if (state->depth == 0) state->beginOuterRun();
  json out;
  if (state->send({{"op", "run"}, {"script", script}})) state->pump("result", out, false);
  const PageRunResult result = state->resultOf(out);
  if (state->depth == 0 && state->waitingSerial) state->hostWait = kept;
  return result;
}

PageRunResult PageContext::start(std::string_view script, Done done) {
  auto state = state_;
  if (state->depth > 0 || state->waitingSerial) {
    // Inside a call, or beside a run that waits: nothing more can wait.
    auto result = run(script);
    if (done) done(result);
    return result;
  }
  if (!state->valid || state->ended) {
    state->endedNow.reset();
    auto result = state->failure();
    if (done) done(result);
    return result;
  }
  state->beginOuterRun();
  if (!state->send({{"op", "run"}, {"script", script}})) {
    auto result = state->failure();
    if (done) done(result);
    return result;
  }
  json out;
  if (state->pump("result", out, true) == State::PumpEnd::kWaiting) {
    state->waitingDone = std::move(done);
    PageRunResult waiting;
    waiting.status = PageRunStatus::kWaiting;
    return waiting;
  }
  const PageRunResult result = state->resultOf(out);
  if (done) done(result);
  return result;
}

}  // namespace qf::platform::script
