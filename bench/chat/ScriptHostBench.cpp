// What the spare script host saves: a keystroke's coupon evaluation on the
// buy page and a page's first run, each with the spare host started ahead
// (as the launcher runs) beside the same with the host started on demand.
// The spare's gain is the ratio of the two sides. Between passes the clock
// stands still while the next spare comes up, as it would between two
// keystrokes of a person.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/script/ScriptHostProcess.h"

namespace {

using qf::platform::script::PageContext;
using qf::platform::script::RuleContext;
using qf::platform::script::RuleOutcome;
using qf::platform::script::ScriptHostProcess;

// Arg 1: the spare is there and up; 0: no spare, the host starts now.
void prepare(benchmark::State& state) {
  state.PauseTiming();
  if (state.range(0) == 1) {
    ScriptHostProcess::startSpare();
    // A person's next keystroke comes a good while after the last.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  } else {
    // Drops the spare the last pass started.
    ScriptHostProcess::useExecutable(std::nullopt);
  }
  state.ResumeTiming();
}

void BM_CouponKeystroke(benchmark::State& state) {
  for (auto _ : state) {
    prepare(state);
    RuleContext rules;
    if (rules.evaluateRule("function check(a){return a >= 100}", 10000) != RuleOutcome::kPass) {
      state.SkipWithError("the rule did not pass");
      break;
    }
  }
}
BENCHMARK(BM_CouponKeystroke)->ArgName("spare")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageFirstRun(benchmark::State& state) {
  for (auto _ : state) {
    prepare(state);
    PageContext page;
    if (!page.run("document = {title: 'x'}; document.title").ok()) {
      state.SkipWithError("the page's first run failed");
      break;
    }
  }
}
BENCHMARK(BM_PageFirstRun)->ArgName("spare")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
