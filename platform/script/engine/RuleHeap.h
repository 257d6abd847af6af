#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/script/engine/ScriptBudget.h"

namespace qf::platform::script {

// What one rule script answered.
enum class RuleOutcome {
  kPass,           // `check(amount)` was truthy
  kNotUsable,      // `check(amount)` was falsy
  kSyntaxError,    // the script does not compile
  kException,      // the script or `check` threw
  kNoCheck,        // no global `check`, or it is not a function
  kTimeLimit,      // the script or `check` ran past the time limit
  kMemoryCap,      // the heap would have grown past its cap
  kNoHost,         // no script host could be started or opened for the count
};

// A short name of the outcome for logs ("pass", "syntax", "time limit"...).
const char* outcomeName(RuleOutcome outcome);
// The outcome a name stands for; none for a name no outcome has.
std::optional<RuleOutcome> ruleOutcomeNamed(std::string_view name);

// One JavaScript heap in which the server's coupon rules run, shared by the
// scripts of one count so that a later script sees what an earlier one left
// (its `check` included). The heap has no host functions (no print, alert,
// require, no module loader), every call is protected, each evaluation has a
// wall-clock limit within one budget for the context's whole life (a count),
// and the heap an allocation cap; a rule that trips either simply fails.
// Strings and the lists the array built-ins walk have caps of their own, and
// the built-ins that walk them charge their work to the budget, which looks
// at the deadline inside the call: a loop of long native calls ends at the
// limit like any other loop.
// Not thread-safe: one context per thread.
class RuleHeap {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{200};
  static constexpr std::chrono::milliseconds kDefaultCountBudget{500};
  static constexpr size_t kDefaultMemoryCap = 16 * 1024 * 1024;
  static constexpr size_t kDefaultTextCap = 64 * 1024;
  static constexpr size_t kDefaultListCap = 64 * 1024;

  // The count budget starts with the context.
  explicit RuleHeap(std::chrono::milliseconds timeLimit = kDefaultTimeLimit,
                       size_t memoryCap = kDefaultMemoryCap,
                       std::chrono::milliseconds countBudget = kDefaultCountBudget,
                       size_t textCap = kDefaultTextCap, size_t listCap = kDefaultListCap,
                       ScriptBudget::Clock clock = {});
  ~RuleHeap();
  RuleHeap(const RuleHeap&) = delete;
  RuleHeap& operator=(const RuleHeap&) = delete;

  // Evaluates the script, then calls the global `check` with the amount as
  // a JavaScript number of fen and reads its result by truthiness. The time
  // limit covers the script and the call each, and neither runs past the
  // count budget; once that is spent a rule answers kTimeLimit unrun.
  RuleOutcome evaluateRule(std::string_view script, int64_t amountFen);

  // True once the count budget is spent.
  bool budgetSpent() const;

  // False when the heap could not be made (every evaluation then answers
  // kMemoryCap).
  bool valid() const;

  // What the heap spent so far (tests read the work charged between looks
  // at the clock).
  const ScriptBudget& budget() const;

  // The engine's callbacks reach the heap's state through this.
  struct Heap;

 private:
  std::unique_ptr<Heap> heap_;
};

}  // namespace qf::platform::script
