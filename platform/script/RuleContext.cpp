#include "platform/script/RuleContext.h"

#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"

namespace qf::platform::script {
RuleContext::RuleContext(std::chrono::milliseconds timeLimit, size_t memoryCap, std::chrono::milliseconds countBudget,
                         size_t textCap, size_t listCap, HostClock clock, std::chrono::milliseconds grace)
    : host_(std::make_unique<ScriptHostProcess>()), bound_(2 * timeLimit + grace) {
  if (!host_->running()) return;
  pid_ = host_->pid();
  nlohmann::json open{{"op", "open"},          {"kind", "rules"},
                      {"memoryCap", memoryCap}, {"timeLimitMs", timeLimit.count()},
                      {"textCap", textCap},     {"listCap", listCap},
                      {"countBudgetMs", countBudget.count()}};
  if (clock.step) open["clockStep"] = clock.step->count();
  valid_ = host_->open(open);
}

RuleContext::~RuleContext() = default;

RuleOutcome RuleContext::evaluateRule(std::string_view script, int64_t amountFen) {
  if (!valid_) return RuleOutcome::kMemoryCap;
  if (spent_ || !host_->running()) return RuleOutcome::kTimeLimit;
  nlohmann::json reply;
  if (!host_->send({{"op", "rule"}, {"script", script}, {"amount", amountFen}})) {
    spent_ = true;
    return RuleOutcome::kTimeLimit;
  }
  const auto read = host_->receive(bound_, reply);
  if (read == ScriptFrames::ReadEnd::kTimedOut) {
    Runtime::report(Runtime::Severity::Warning,
                    "A coupon rule ran past its time limit and the grace after it; its script host was ended");
    host_->end();
  }
  const bool answered = read == ScriptFrames::ReadEnd::kFrame && ScriptFrames::text(reply, "op") == "outcome";
  const auto outcome = answered ? ruleOutcomeNamed(ScriptFrames::text(reply, "outcome")) : std::nullopt;
  if (!outcome) {
    // Ended, gone or broken: the count has nothing left to run its rules in.
    host_->end();
    spent_ = true;
    return RuleOutcome::kTimeLimit;
  }
  spent_ = ScriptFrames::flag(reply, "spent");
  return *outcome;
}

}  // namespace qf::platform::script
