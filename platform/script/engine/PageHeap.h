#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/script/engine/PageRun.h"
#include "platform/script/engine/ScriptBudget.h"

namespace qf::platform::script {

// One page document's JavaScript heap, in the process that runs it (the
// script host; tests of the engine make it in their own): a fresh duktape
// heap with no host objects but those its caller defines. Values cross as JSON.
// Every call is protected. Not thread-safe, but not bound to a thread: one
// thread at a time may run it.
class PageHeap {
 public:
  // Gets the call's arguments as a JSON array (undefined and functions
  // arrive as null) and answers the call's value (none: undefined).
  using HostFunction = std::function<std::optional<nlohmann::json>(const nlohmann::json& arguments)>;

  explicit PageHeap(PageLimits limits = {});
  ~PageHeap();
  PageHeap(const PageHeap&) = delete;
  PageHeap& operator=(const PageHeap&) = delete;

  // False when the heap could not be made; every run then fails.
  bool valid() const;

  // Each takes a dotted path from the global object ("alert",
  // "document.title", "window.webkit.messageHandlers.x.postMessage"); the
  // objects along the way are made when missing. False when the path is
  // empty or a step along it is no object.
  bool defineFunction(std::string_view path, HostFunction function);
  bool defineValue(std::string_view path, const nlohmann::json& value);
  // A read-only property whose value the function answers at each read.
  bool defineGetter(std::string_view path, HostFunction getter);
  // The global object itself under another global name ("window", "self").
  bool defineGlobalAlias(std::string_view name);

  // Runs a script as a program and answers its completion value. A run
  // from inside a host function (a nested run) shares the outer run's
  // limits.
  PageRunResult run(std::string_view script);

  // A run's value as the engine wrote it, for a caller that hands it on
  // rather than reading it: JSON text (none when it has none, or one over
  // the size or depth a value may have, which is left out with a warning),
  // and whether the value is a text (the run's text is then the value's).
  struct RawValue {
    int maxDepth = 0;
    std::optional<std::string> json;
    bool textIsValue = false;
  };
  PageRunResult run(std::string_view script, RawValue* raw);

  // Told when an outer run's script has ended, before its value is turned
  // into the caller's JSON: from then on the value crosses, and the client
  // gives it time only while its bytes keep coming.
  using ScriptEnded = std::function<void()>;
  void onScriptEnded(ScriptEnded ended);

  // A run that stops inside a host call to wait for something outside the
  // engine (a page's panel up for the user) spends none of its time
  // meanwhile: pause before it stops, resume before it goes on.
  void pauseRunClock();
  void resumeRunClock();

  // What the heap spent so far (tests read the work charged between looks
  // at the clock).
  const ScriptBudget& budget() const;

  // Engine callbacks reach the context's state through this.
  struct Heap;

 private:
  std::unique_ptr<Heap> heap_;
};

}  // namespace qf::platform::script
