#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/script/engine/PageRun.h"

namespace qf::platform::script {

// One page document's JavaScript context, as the client holds it: the heap
// itself lives in a script host of its own (ScriptHostProcess), opened with
// the context; host functions and values are the client's, crossing as
// JSON. A run's whole time counts against its time limit plus the grace,
// the host's and the client's answers to its calls alike, all but the time
// a panel waits for a person, and it is looked at before every frame; past
// that the client ends the host, the run fails as past its time limit and
// so does every later run of the context: a page whose host was ended
// fails as a page until its next document. Only the run's value, once its
// script is over, may cross past the bound, while its bytes keep coming. A
// host that answers what no request asked or sends a bad frame is ended
// too; each ending is said once, in a warning naming its cause. A page
// with no host (none could be started) fails every run as kNoHost. Main
// thread only.
class PageContext {
 public:
  // Gets the call's arguments as a JSON array (undefined and functions
  // arrive as null) and answers the call's value (none: undefined); throws
  // PageScriptError to refuse the call.
  using HostFunction = std::function<std::optional<nlohmann::json>(const nlohmann::json& arguments)>;
  struct State;
  // The one answer to a call of an asynchronous host function, at once or
  // later; a second answer is ignored.
  class Reply {
   public:
    Reply(std::weak_ptr<State> state, uint64_t serial, bool mayWait);
    void operator()(std::optional<nlohmann::json> value) const;
    void fail(std::string message) const;
    // Whether the run may wait for a later answer: only a run started with
    // start(), outside any other host call. Otherwise the answer must come
    // before the function returns.
    bool mayWait() const { return mayWait_; }

   private:
    std::weak_ptr<State> state_;
    uint64_t serial_;
    bool mayWait_;
  };
  using AsyncHostFunction = std::function<void(const nlohmann::json& arguments, Reply reply)>;
  using Done = std::function<void(const PageRunResult&)>;

  explicit PageContext(PageLimits limits = {});
  ~PageContext();
  PageContext(const PageContext&) = delete;
  PageContext& operator=(const PageContext&) = delete;

  // False when no host or heap could be had, or the host was ended; every
  // run then fails.
  bool valid() const;

  // Each takes a dotted path from the global object ("alert",
  // "document.title", "window.webkit.messageHandlers.x.postMessage"); the
  // objects along the way are made when missing. False when the path is
  // empty or a step along it is no object.
  bool defineFunction(std::string_view path, HostFunction function);
  // A function whose answer may come later (a panel up for the user): the
  // run waits in its host meanwhile and spends none of its time.
  bool defineAsyncFunction(std::string_view path, AsyncHostFunction function);
  bool defineValue(std::string_view path, const nlohmann::json& value);
  // A read-only property whose value the function answers at each read.
  bool defineGetter(std::string_view path, HostFunction getter);
  // The global object itself under another global name ("window", "self").
  bool defineGlobalAlias(std::string_view name);

  // Runs a script as a program and answers its completion value. A run
  // from inside a host call (a nested run) shares the outer run's limits.
  PageRunResult run(std::string_view script);
  // The same, but the run may wait for a later answer of an asynchronous
  // host function: the answer is then kWaiting and `done` gets the result
  // once the run has ended (also at once when it ends now).
  PageRunResult start(std::string_view script, Done done);
  // A host call of this context's run is being answered now.
  bool answering() const;
  // A started run waits for an asynchronous answer.
  bool waiting() const;
  // The host's process id, while it has one (tests look for it).
  pid_t hostProcess() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qf::platform::script
