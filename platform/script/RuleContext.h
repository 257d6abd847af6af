#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/script/engine/RuleHeap.h"
#include "platform/script/engine/ScriptBudget.h"

namespace qf::platform::script {

class ScriptHostProcess;

// The heap one count of the server's coupon rules runs in, as the client
// holds it: a RuleHeap in a script host of its own, started with the
// context. The client waits for a rule no longer than its two runs' limits
// (the script and `check`) plus the grace; past that it ends the host, the
// rule answers kTimeLimit, and so does every later rule of the count.
class RuleContext {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit = RuleHeap::kDefaultTimeLimit;
  static constexpr std::chrono::milliseconds kDefaultCountBudget = RuleHeap::kDefaultCountBudget;
  static constexpr size_t kDefaultMemoryCap = RuleHeap::kDefaultMemoryCap;
  static constexpr size_t kDefaultTextCap = RuleHeap::kDefaultTextCap;
  static constexpr size_t kDefaultListCap = RuleHeap::kDefaultListCap;
  static constexpr std::chrono::milliseconds kDefaultGrace{250};

  // The count budget starts with the context.
  explicit RuleContext(std::chrono::milliseconds timeLimit = kDefaultTimeLimit, size_t memoryCap = kDefaultMemoryCap,
                       std::chrono::milliseconds countBudget = kDefaultCountBudget, size_t textCap = kDefaultTextCap,
                       size_t listCap = kDefaultListCap, HostClock clock = {},
                       std::chrono::milliseconds grace = kDefaultGrace);
  ~RuleContext();
  RuleContext(const RuleContext&) = delete;
  RuleContext& operator=(const RuleContext&) = delete;

  // As RuleHeap::evaluateRule, in the host.
  RuleOutcome evaluateRule(std::string_view script, int64_t amountFen);
  // True once the count budget is spent, or the host was ended.
  bool budgetSpent() const { return spent_; }
  // False when no host or heap could be had (every evaluation then answers
  // kMemoryCap).
  bool valid() const { return valid_; }
  // The host's process id, while it has one (tests look for it).
  pid_t hostProcess() const { return pid_; }

 private:
  std::unique_ptr<ScriptHostProcess> host_;
  std::chrono::steady_clock::duration bound_;
  pid_t pid_ = -1;
  bool valid_ = false;
  bool spent_ = false;
};

}  // namespace qf::platform::script
