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

#include "platform/script/ScriptBudget.h"

namespace qf::platform::script {

// What one page document's heap may spend. A run past either limit ends as
// a script error; tests set small limits (and a clock of their own) so a
// runaway page ends without waiting out the real ones. The text and list
// caps bound what one native call can cost, as a rule's do, only larger: a
// longer text or a list built-in past the list cap is refused as the heap's
// cap is, and the built-ins that walk them charge their work to the run's
// time, so a loop of them ends at the limit inside the call.
struct PageLimits {
  static constexpr size_t kDefaultMemoryCap = size_t{16} << 20;
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{1000};
  static constexpr size_t kDefaultTextCap = size_t{4} << 20;
  static constexpr size_t kDefaultListCap = size_t{1} << 20;
  // A page's runs together: 3 s of script in a 10 s window. Three runs at
  // the per-run limit fit, so an honest page's slow moment passes, while a
  // page that never stops holds the client less than a third of the time
  // and a burst of slow runs ends within seconds (the rest fail at once).
  static constexpr std::chrono::milliseconds kDefaultWindowBudget{3000};
  static constexpr std::chrono::milliseconds kDefaultWindow{10000};
  // Script time after which a page's next queued evaluation waits for a
  // later turn of the main loop, so that what is due there (a person's
  // input) goes first: a fifth of a second keeps the client answering.
  static constexpr std::chrono::milliseconds kDefaultYieldSlice{200};

  size_t memoryCap = kDefaultMemoryCap;
  std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
  size_t textCap = kDefaultTextCap;
  size_t listCap = kDefaultListCap;
  std::chrono::milliseconds windowBudget = kDefaultWindowBudget;
  std::chrono::milliseconds window = kDefaultWindow;
  std::chrono::milliseconds yieldSlice = kDefaultYieldSlice;
  ScriptBudget::Clock clock;
};

// kWaiting: the run has not ended yet; it waits for something outside the
// engine (a web page's panel up for the user) and goes on later.
enum class PageRunStatus { kOk, kSyntaxError, kException, kTimeLimit, kMemoryCap, kWaiting };

// A short name for messages ("ok", "syntax error", "time limit"...).
const char* pageRunStatusName(PageRunStatus status);

struct PageRunResult {
  PageRunStatus status = PageRunStatus::kOk;
  // The completion value as JSON; none for undefined and for what JSON
  // cannot carry (a function).
  std::optional<nlohmann::json> value;
  // The value as the page's String(value) gives it; "" for undefined.
  std::string text;
  // Why the run failed: the thrown value's text or the limit. Page data may
  // be in it, so it is for the caller's tests, not for logs.
  std::string error;
  bool ok() const { return status == PageRunStatus::kOk; }
};

// A host function refuses its call by throwing this: the page sees an Error
// with the message.
struct PageScriptError {
  std::string message;
};

// One page document's JavaScript context: a fresh duktape heap of its own
// with no host objects but those its caller defines. Values cross as JSON.
// Every call is protected. Not thread-safe, but not bound to a thread: one
// thread at a time may run it.
class PageContext {
 public:
  // Gets the call's arguments as a JSON array (undefined and functions
  // arrive as null) and answers the call's value (none: undefined).
  using HostFunction = std::function<std::optional<nlohmann::json>(const nlohmann::json& arguments)>;

  explicit PageContext(PageLimits limits = {});
  ~PageContext();
  PageContext(const PageContext&) = delete;
  PageContext& operator=(const PageContext&) = delete;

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
