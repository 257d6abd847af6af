#include "platform/script/PageContext.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"

namespace qf::platform::script {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;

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
  // How long a frame that crosses past the bound (the run's value, a large
  // frame of the client's) may pause between its bytes, and the longest it
  // may take.
  Duration grace{};
  Duration ceiling = ScriptFrames::kCrossingCeiling;
  // The longest value the page's heap can write.
  size_t textCap = 0;
  std::vector<Function> functions;
  // Host calls being answered now.
  int depth = 0;
  // When the run under way (or the definition) must have ended: its whole
  // time counts, the host's and the client's answers to its calls alike.
  Clock::time_point deadline{};
  // What a started run that waits for a panel had left of its bound.
  Duration waitLeft{};
  // Why the host is gone: how the run under way when it went failed, and
  // how every later run fails.
  std::optional<PageRunResult> endedNow;
  std::optional<PageRunResult> ended;
  // The requests sent to the host, each answered under its number.
  uint64_t requests = 0;
  uint64_t serial = 0;
  // The asynchronous call being dispatched now, and its answer if it came
  // before the function returned.
  uint64_t dispatching = 0;
  std::optional<json> early;
  // The call a started run waits for (the host's number for it too), the
  // run's request, and what gets the run's result.
  uint64_t waitingSerial = 0;
  uint64_t waitingCall = 0;
  uint64_t waitingRun = 0;
  Done waitingDone;

  PageRunResult failure() const { return endedNow ? *endedNow : ended.value_or(PageRunResult{}); }

  // Ends the host: the run under way fails with `status` and `error`, and
  // every later run as ended. One warning says why; a host ended already
  // (by a nested run, say) is not told of again by the runs around it.
  void end(PageRunStatus status, std::string error, const std::string& warning) {
    if (host) host->end();
    if (ended) return;
    Runtime::report(Runtime::Severity::Warning, warning);
    endedNow = failed(status, std::move(error));
    ended = failed(PageRunStatus::kException, "the page's script host was ended");
  }

  void overstepped(const std::string& what) {
    end(PageRunStatus::kException, "the page's script host sent what it may not",
        "A page's script host sent " + what + "; it was ended");
  }

  void pastBound(const std::string& what) {
    end(PageRunStatus::kTimeLimit, pageRunStatusName(PageRunStatus::kTimeLimit),
        "A page's script " + what + "; its script host was ended");
  }

  // The run's value could not cross: too long for what the page's heap can
  // write, or too slow to come within the crossing's ceiling. It fails as a
  // value past the caps does in the host.
  void valueTooLarge(const std::string& why) {
    end(PageRunStatus::kMemoryCap, kValueTooLargeError,
        "A page's script returned a value too large to return (" + why + "); its script host was ended");
  }

  void lost(const std::string& how) {
    end(PageRunStatus::kException, "the page's script host went away",
        "A page's script host went away (" + how + ")");
  }

  // A request of its own begins (not one inside a host call): it gets the
  // whole bound, and an earlier run's end is no longer its own.
  void beginOuter() {
    deadline = Clock::now() + bound;
    endedNow.reset();
    betweenRequests();
  }

  // The host has nothing to say between requests: what it sent meanwhile
  // answers nothing, and ends it; one that went away meanwhile is gone.
  void betweenRequests() {
    if (!host || !host->running()) return;
    switch (host->unasked()) {
      case ScriptFrames::Unasked::kBytes:
        overstepped("a frame between requests");
        break;
      case ScriptFrames::Unasked::kGone:
        lost("between requests");
        break;
      case ScriptFrames::Unasked::kNothing:
        break;
    }
  }

  // False when the frame was not sent. One too large for any frame is
  // refused here (`tooLarge`) and leaves the host as it was; a host that is
  // gone or reads nothing in time is ended.
  bool send(const json& frame, bool* tooLarge = nullptr) {
    if (!host || !host->running()) {
      lost("before the client wrote to it");
      return false;
    }
    // A large frame may take longer than the bound while the host keeps
    // taking its bytes.
    const auto written = host->send(frame, deadline, ScriptFrames::Allowance{Clock::now(), grace, ceiling});
    if (written == ScriptFrames::WriteEnd::kWritten) return true;
    if (written == ScriptFrames::WriteEnd::kTooLarge) {
      if (tooLarge) *tooLarge = true;
      return false;
    }
    if (written == ScriptFrames::WriteEnd::kTimedOut)
      pastBound("host read nothing more within its run's time limit and the grace after it");
    else
      lost("while the client wrote to it");
    return false;
  }

  // Answers host call `call`: the answer, or an error when it is too large
  // to cross. False when the host was ended meanwhile.
  bool reply(json answer, uint64_t call) {
    answer["id"] = call;
    bool tooLarge = false;
    if (send(answer, &tooLarge)) return true;
    if (!tooLarge) return false;
    json refused = errorFrame("the host function's value is larger than a frame may be");
    refused["id"] = call;
    return send(refused);
  }

  // Sends request `id` to run a script; the run's failure when it could not
  // be sent.
  std::optional<PageRunResult> sendRun(uint64_t id, std::string_view script) {
    bool tooLarge = false;
    if (!ended && send({{"op", "run"}, {"id", id}, {"script", script}}, &tooLarge)) return std::nullopt;
    if (tooLarge) return failed(PageRunStatus::kException, "the script is larger than a frame may be");
    return failure();
  }

  // Reads the host's frames until the one answering request `id` with op
  // `until` (into `out`), or until a call waits for a later answer (only
  // where `mayWait`). The bound is looked at before every frame, however
  // fast they come; a host that outlives it, breaks the pair, answers
  // another request or goes away is ended.
  PumpEnd pump(const char* until, uint64_t id, json& out, bool mayWait) {
    // Once the script is over, its value may cross past the bound, but only
    // while its bytes keep coming, at the least pace and within the
    // crossing's ceiling: the size the host says it has buys nothing. One
    // that cannot cross so, or is longer than the page's heap can write,
    // fails as too large to return.
    std::optional<ScriptFrames::Allowance> crossing;
    for (;;) {
      if (!host || !host->running()) {
        lost("while its run was under way");
        return PumpEnd::kDone;
      }
      json frame;
      std::string problem;
      const auto read = host->receive(deadline, frame, &problem, crossing);
      if (read == ScriptFrames::ReadEnd::kTimedOut) {
        pastBound(crossing ? "value stopped coming past its run's time limit and the grace after it"
                           : "ran past its time limit and the grace after it (" + problem + ")");
        return PumpEnd::kDone;
      }
      if (read == ScriptFrames::ReadEnd::kClosed) {
        lost(problem);
        return PumpEnd::kDone;
      }
      if (read == ScriptFrames::ReadEnd::kTooLarge && crossing) {
        valueTooLarge(problem);
        return PumpEnd::kDone;
      }
      if (read != ScriptFrames::ReadEnd::kFrame) {
        overstepped("a bad frame (" + problem + ")");
        return PumpEnd::kDone;
      }
      const std::string op = ScriptFrames::text(frame, "op");
      if (op == "call" && !crossing) {
        if (dispatch(frame, mayWait)) return PumpEnd::kWaiting;
        continue;
      }
      if (ScriptFrames::serial(frame, "id") != id) {
        overstepped("a frame that answers no request under way");
        return PumpEnd::kDone;
      }
      if (op == until) {
        out = std::move(frame);
        return PumpEnd::kDone;
      }
      if (op != "ran" || std::string_view(until) != "result") {
        overstepped("a frame its request has no place for");
        return PumpEnd::kDone;
      }
      if (crossing) {
        overstepped("the end of its script twice");
        return PumpEnd::kDone;
      }
      crossing = ScriptFrames::Allowance{Clock::now(), grace, ceiling};
    }
  }

  // Answers one host call; true when the run now waits for a later answer.
  bool dispatch(json& frame, bool mayWait) {
    const auto index = ScriptFrames::serial(frame, "index");
    const auto call = ScriptFrames::serial(frame, "id");
    if (!index || !call || *index >= functions.size()) {
      overstepped("a call to no function it was given");
      return false;
    }
    // Copies: the function may define others, or release the context.
    const Function function = functions[*index];
    // Moved, not copied: a call's arguments may be many values.
    json arguments = json::array();
    if (const auto args = frame.find("args"); args != frame.end() && args->is_array()) arguments = std::move(*args);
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
      reply(std::move(answer), *call);
      return false;
    }
    const uint64_t serialNow = ++serial;
    const bool canWait = mayWait && depth == 0;
    const uint64_t outerDispatching = std::exchange(dispatching, serialNow);
    auto outerEarly = std::exchange(early, std::nullopt);
    ++depth;
    try {
      function.async(arguments, Reply(self, serialNow, canWait));
    } catch (const std::exception& error) {
      if (!early) early = errorFrame(std::string("host function failed: ") + error.what());
    } catch (...) {
      if (!early) early = errorFrame("host function failed");
    }
    --depth;
    auto answer = std::exchange(early, std::move(outerEarly));
    dispatching = outerDispatching;
    if (answer) {
      reply(std::move(*answer), *call);
      return false;
    }
    if (canWait) {
      // The person's time is not the run's: the bound stops meanwhile.
      waitingSerial = serialNow;
      waitingCall = *call;
      waitLeft = std::max(deadline - Clock::now(), Duration{});
      return true;
    }
    // Nothing here can wait: the call answers undefined, a later answer is
    // ignored.
    reply(answerFrame(std::nullopt), *call);
    return false;
  }

  PageRunResult resultOf(json& frame) {
    if (ended) return failure();
    const auto status = pageRunStatusNamed(ScriptFrames::text(frame, "status"));
    if (!status || *status == PageRunStatus::kWaiting || *status == PageRunStatus::kNoHost) {
      overstepped("a result no run has");
      return failure();
    }
    // A text costs its reader one buffer, which the frame's scan leaves to
    // the frame's bytes; as a value it is still no longer than the page's
    // heap can write (quoted), nor are the run's text and error.
    auto longer = [&](const char* key, size_t room) {
      const auto text = frame.find(key);
      return text != frame.end() && text->is_string() && text->get_ref<const std::string&>().size() > room;
    };
    if (longer("value", textCap - std::min<size_t>(textCap, 2)) || longer("text", textCap) ||
        longer("error", textCap)) {
      valueTooLarge("a text longer than " + std::to_string(textCap) + " bytes");
      return failure();
    }
    PageRunResult result;
    result.status = *status;
    result.error = ScriptFrames::text(frame, "error");
    if (const auto value = frame.find("value"); value != frame.end()) result.value = std::move(*value);
    // A text value is its own text, and crosses once.
    if (ScriptFrames::flag(frame, "textIsValue"))
      result.text = result.value && result.value->is_string() ? result.value->get<std::string>() : std::string();
    else
      result.text = ScriptFrames::text(frame, "text");
    if (const auto micros = frame.find("heapMicros"); micros != frame.end() && micros->is_number_integer())
      result.heapTime = std::chrono::microseconds(std::max<int64_t>(micros->get<int64_t>(), 0));
    return result;
  }

  // A started run (request `id`) goes on after its wait; `done` gets it
  // when it ends.
  void goOn(uint64_t id, Done done) {
    json out;
    if (pump("result", id, out, true) == PumpEnd::kWaiting) {
      waitingRun = id;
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
    // The run's bound goes on from where the wait stopped it.
    deadline = Clock::now() + waitLeft;
    endedNow.reset();
    if (!reply(std::move(frame), waitingCall)) {
      if (done) done(failure());
      return;
    }
    goOn(waitingRun, std::move(done));
  }

  bool define(json frame) {
    if (!valid || ended) return false;
    // Inside a call the definition is part of that run; otherwise it is a
    // request of its own.
    if (depth == 0) beginOuter();
    const uint64_t id = ++requests;
    frame["op"] = "define";
    frame["id"] = id;
    json out;
    const bool sent = !ended && send(frame);
    if (sent) pump("defined", id, out, false);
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
  state.grace = limits.grace.value_or(PageLimits::kDefaultGrace);
  state.bound = limits.timeLimit + state.grace;
  state.ceiling = limits.crossingCeiling.value_or(ScriptFrames::kCrossingCeiling);
  state.textCap = limits.textCap;
  json open{{"op", "open"},
            {"kind", "page"},
            {"memoryCap", limits.memoryCap},
            {"timeLimitMs", limits.timeLimit.count()},
            {"textCap", limits.textCap},
            {"listCap", limits.listCap}};
  if (limits.hostClock.step) open["clockStep"] = limits.hostClock.step->count();
  auto opened =
      ScriptHostProcess::open(open, limits.startWait.value_or(ScriptFrames::kDefaultStartWait), limits.textCap);
  switch (opened.end) {
    case ScriptHostProcess::OpenEnd::kOpened:
      state.host = std::move(opened.host);
      state.pid = state.host->pid();
      state.valid = true;
      break;
    case ScriptHostProcess::OpenEnd::kNoHeap:
      state.ended = failed(PageRunStatus::kMemoryCap, "the page has no script heap");
      break;
    case ScriptHostProcess::OpenEnd::kNoHost:
      state.ended = failed(PageRunStatus::kNoHost, "the page's script host could not be started: " + opened.why);
      break;
  }
}

PageContext::~PageContext() {
  // A host that oversteps after the page's last run (past its document's
  // load, say) is said as one ended in a run is.
  state_->betweenRequests();
}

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
  // A run of its own gets the whole bound; one inside a host call is part
  // of that call's run. Beside a run that waits, the waiting run's bound
  // stands still and goes on when its answer comes.
  if (state->depth == 0) state->beginOuter();
  const uint64_t id = ++state->requests;
  if (auto unsent = state->sendRun(id, script)) return *unsent;
  json out;
  state->pump("result", id, out, false);
  return state->resultOf(out);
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
  state->beginOuter();
  const uint64_t id = ++state->requests;
  if (auto unsent = state->sendRun(id, script)) {
    if (done) done(*unsent);
    return *unsent;
  }
  json out;
  if (state->pump("result", id, out, true) == State::PumpEnd::kWaiting) {
    state->waitingRun = id;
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
