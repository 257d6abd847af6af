/*
 * Sends coupon rules one at a time as JSON requests to a script host process and turns each reply
 * into a RuleOutcome. The constructor opens the host, and evaluateRule then checks that the host
 * is quiet, writes the request, waits for the reply and checks it before believing it. Failures of
 * the exchange go through giveUp, whose spent_ flag makes later rules answer without touching the
 * host.
 */
#include "platform/script/RuleContext.h"

#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"

namespace qf::platform::script {

// The bound allows for two script runs and one grace: a limit of 100 ms with a grace of 250 ms
// gives 450 ms for a whole exchange.
RuleContext::RuleContext(std::chrono::milliseconds timeLimit, size_t memoryCap, std::chrono::milliseconds countBudget,
                         size_t textCap, size_t listCap, HostClock clock, std::chrono::milliseconds grace,
                         std::chrono::milliseconds startWait)
    : bound_(2 * timeLimit + grace) {
  nlohmann::json open{{"op", "open"},          {"kind", "rules"},
                      {"memoryCap", memoryCap}, {"timeLimitMs", timeLimit.count()},
                      {"textCap", textCap},     {"listCap", listCap},
                      {"countBudgetMs", countBudget.count()}};
  if (clock.step) open["clockStep"] = clock.step->count();
  auto opened = ScriptHostProcess::open(open, startWait, textCap);
  if (opened.end == ScriptHostProcess::OpenEnd::kNoHeap) {
    unopened_ = RuleOutcome::kMemoryCap;
    return;
  }
  // unopened_ still holds its initial kNoHost here, so returning early is enough to make every
  // rule answer that.
  if (opened.end == ScriptHostProcess::OpenEnd::kNoHost) return;
  host_ = std::move(opened.host);
  pid_ = host_->pid();
  unopened_.reset();
}

RuleContext::~RuleContext() {
  // A host that oversteps after the count's last rule is said as one ended
  // in a rule is.
  if (host_ && host_->running()) betweenRules();
}

// Needs a non-null host_, so callers check that the context was opened first.
bool RuleContext::betweenRules() {
  switch (host_->unasked()) {
    case ScriptFrames::Unasked::kBytes:
      giveUp("A coupon rule's script host sent a frame between rules; it was ended");
      return false;
    case ScriptFrames::Unasked::kGone:
      giveUp("A coupon rule's script host went away (between rules)");
      return false;
    case ScriptFrames::Unasked::kNothing:
      return true;
  }
  return true;
}

void RuleContext::giveUp(const std::string& warning) {
  host_->end();
  spent_ = true;
  Runtime::report(Runtime::Severity::Warning, warning);
}

RuleOutcome RuleContext::evaluateRule(std::string_view script, int64_t amountFen) {
  // Must come before the next test, since host_ is null when the context never opened.
  if (unopened_) return *unopened_;
  if (spent_ || !host_->running()) return RuleOutcome::kTimeLimit;
  // Ended, gone, late or answering what it was not asked: the count has
  // nothing left to run its rules in, and one warning says why.
  auto ended = [&](const std::string& warning) {
    giveUp(warning);
    return RuleOutcome::kTimeLimit;
  };
  auto overstepped = [&](const std::string& what) {
    return ended("A coupon rule's script host sent " + what + "; it was ended");
  };
  // Looked at before sending, so that bytes already lying there are not taken for this rule's
  // reply.
  if (!betweenRules()) return RuleOutcome::kTimeLimit;
  // One deadline serves both the write and the read, so a slow write leaves less time for the
  // answer.
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  const uint64_t id = ++requests_;
  const auto written = host_->send({{"op", "rule"}, {"id", id}, {"script", script}, {"amount", amountFen}}, deadline);
  // Not sent, and far past any text cap a rule's heap has.
  if (written == ScriptFrames::WriteEnd::kTooLarge) return RuleOutcome::kMemoryCap;
  nlohmann::json reply;
  std::string problem;
  // After a failed write nothing is read, and kClosed stands in for the result; a write that timed
  // out is therefore tested by itself below, ahead of the kClosed case.
  const auto read = written == ScriptFrames::WriteEnd::kWritten ? host_->receive(deadline, reply, &problem)
                                                                 : ScriptFrames::ReadEnd::kClosed;
  if (read == ScriptFrames::ReadEnd::kTimedOut || written == ScriptFrames::WriteEnd::kTimedOut)
    return ended("A coupon rule ran past its time limit and the grace after it (" +
                  (read == ScriptFrames::ReadEnd::kTimedOut ? problem : "its host read nothing more") +
                  "); its script host was ended");
  if (written != ScriptFrames::WriteEnd::kWritten) problem = "while the client wrote to it";
  if (read == ScriptFrames::ReadEnd::kClosed) return ended("A coupon rule's script host went away (" + problem + ")");
  if (read != ScriptFrames::ReadEnd::kFrame) return overstepped("a bad frame (" + problem + ")");
  if (ScriptFrames::text(reply, "op") != "outcome" || ScriptFrames::serial(reply, "id") != id)
    return overstepped("a frame that answers no rule under way");
  const auto outcome = ruleOutcomeNamed(ScriptFrames::text(reply, "outcome"));
  // kNoHost is the client's own answer for a context without a host, so a host that replies cannot
  // claim it.
  if (!outcome || *outcome == RuleOutcome::kNoHost) return overstepped("an outcome no rule has");
  // When the host reports the count as spent, this outcome still stands and only later rules are
  // turned away. The host keeps running, so the destructor still checks it.
  spent_ = ScriptFrames::flag(reply, "spent");
  return *outcome;
}

}  // namespace qf::platform::script
