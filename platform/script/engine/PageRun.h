#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/script/engine/ScriptBudget.h"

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
  // How much longer than its time limit the client waits for a run in the
  // script host: the host's own deadline ends an honest run well within it.
  static constexpr std::chrono::milliseconds kDefaultGrace{250};

  size_t memoryCap = kDefaultMemoryCap;
  std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
  size_t textCap = kDefaultTextCap;
  size_t listCap = kDefaultListCap;
  std::chrono::milliseconds windowBudget = kDefaultWindowBudget;
  std::chrono::milliseconds window = kDefaultWindow;
  std::chrono::milliseconds yieldSlice = kDefaultYieldSlice;
  // The page's window and an engine test's own heap read this clock; the
  // heap in the script host reads `hostClock`.
  ScriptBudget::Clock clock;
  HostClock hostClock;
  // How much longer than `timeLimit` the client waits for a run in the
  // script host before it ends the host; none: the deployment's setting.
  std::optional<std::chrono::milliseconds> grace;
  // How long a new script host may take to answer its first frame; none:
  // the deployment's setting.
  std::optional<std::chrono::milliseconds> startWait;
  // The longest a frame may take to cross past the bound, however its bytes
  // keep coming; none: the build's (ScriptFrames::kCrossingCeiling).
  std::optional<std::chrono::milliseconds> crossingCeiling;
};

// kWaiting: the run has not ended yet; it waits for something outside the
// engine (a web page's panel up for the user) and goes on later. kNoHost:
// no script host could be started or opened for the page.
enum class PageRunStatus { kOk, kSyntaxError, kException, kTimeLimit, kMemoryCap, kWaiting, kNoHost };

// How a run whose value cannot be written out or cannot cross to the
// client fails (with kMemoryCap).
inline constexpr const char* kValueTooLargeError =
    "the value is too large to return (past the text cap or the script's memory)";

// A short name for messages ("ok", "syntax error", "time limit"...).
const char* pageRunStatusName(PageRunStatus status);
// The status a name stands for; none for a name no status has.
std::optional<PageRunStatus> pageRunStatusNamed(std::string_view name);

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
  // The run's time as its heap's clock counted it, waits for a panel left
  // out; zero for a nested run (its outer run counts it).
  std::chrono::steady_clock::duration heapTime{};
  bool ok() const { return status == PageRunStatus::kOk; }
};

// A host function refuses its call by throwing this: the page sees an Error
// with the message.
struct PageScriptError {
  std::string message;
};

}  // namespace qf::platform::script
