#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/script/engine/RuleHeap.h"
#include "platform/script/engine/ScriptBudget.h"
#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script {

class ScriptHostProcess;

// The heap one count of the server's coupon rules runs in, as the client
// holds it: a RuleHeap in a script host of its own, opened with the
// context (the spare host, so a keystroke waits for no process to start).
// The client waits for a rule no longer than its two runs' limits (the
// script and `check`) plus the grace, writes included; past that, or when
// the host answers what it was not asked or sends a bad frame, it ends the
// host with one warning naming the cause, the rule answers kTimeLimit, and
// so does every later rule of the count.
class RuleContext {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit = RuleHeap::kDefaultTimeLimit;
  static constexpr std::chrono::milliseconds kDefaultCountBudget = RuleHeap::kDefaultCountBudget;
  static constexpr size_t kDefaultMemoryCap = RuleHeap::kDefaultMemoryCap;
  static constexpr size_t kDefaultTextCap = RuleHeap::kDefaultTextCap;
  static constexpr size_t kDefaultListCap = RuleHeap::kDefaultListCap;
  static constexpr std::chrono::milliseconds kDefaultGrace{250};
  static constexpr std::chrono::milliseconds kDefaultStartWait = ScriptFrames::kDefaultStartWait;

  // The count budget starts with the context.
  explicit RuleContext(std::chrono::milliseconds timeLimit = kDefaultTimeLimit, size_t memoryCap = kDefaultMemoryCap,
                       std::chrono::milliseconds countBudget = kDefaultCountBudget, size_t textCap = kDefaultTextCap,
                       size_t listCap = kDefaultListCap, HostClock clock = {},
                       std::chrono::milliseconds grace = kDefaultGrace,
                       std::chrono::milliseconds startWait = kDefaultStartWait);
  ~RuleContext();
  RuleContext(const RuleContext&) = delete;
  RuleContext& operator=(const RuleContext&) = delete;

  // As RuleHeap::evaluateRule, in the host.
  RuleOutcome evaluateRule(std::string_view script, int64_t amountFen);
  // True once the count budget is spent, or the host was ended.
  bool budgetSpent() const { return spent_; }
  // False when no host or heap could be had: every evaluation then answers
  // kNoHost (no host could be started or opened) or kMemoryCap (the host
  // could not make the heap).
  bool valid() const { return !unopened_; }
  // The host's process id, while it has one (tests look for it).
  pid_t hostProcess() const { return pid_; }

 private:
  // Between rules the host has nothing to say: false when it sent
  // something or went away, which ends it with one warning.
  bool betweenRules();
  // Ends the host, spends the count and says why, once.
  void giveUp(const std::string& warning);

  std::unique_ptr<ScriptHostProcess> host_;
  std::chrono::steady_clock::duration bound_;
  pid_t pid_ = -1;
  // What every rule answers when the context never had a heap.
  std::optional<RuleOutcome> unopened_ = RuleOutcome::kNoHost;
  uint64_t requests_ = 0;
  bool spent_ = false;
};

}  // namespace qf::platform::script
