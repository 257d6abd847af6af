#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/script/engine/RuleHeap.h"

namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;

constexpr size_t kTestCap = 2 * 1024 * 1024;

// A clock that moves one millisecond each time the engine looks at it, so
// limits are reached by work done, never by waiting.
ScriptBudget::Clock steppingClock() {
  auto ticks = std::make_shared<int64_t>(0);
  return [ticks] { return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(++*ticks); };
}

// On the stepping clock a runaway rule meets this limit after a thousand
// looks (a few million instructions), while a rule that grows to the memory
// cap needs a few dozen: which one ends a rule is decided by work alone.
constexpr auto kStepLimit = 1000ms;
constexpr auto kUnspentBudget = std::chrono::hours(1);

RuleHeap steppingContext(size_t memoryCap = kTestCap) {
  return RuleHeap(kStepLimit, memoryCap, kUnspentBudget, RuleHeap::kDefaultTextCap,
                     RuleHeap::kDefaultListCap, steppingClock());
}

TEST(RuleHeapTest, EachRuleAnswersWithItsOutcome) {
  struct Case {
    const char* name;
    std::string script;
    int64_t amount;
    RuleOutcome expected;
  } cases[] = {
      {"at the bound", "function check(a){return a>=100000}", 100000, RuleOutcome::kPass},
      {"below the bound", "function check(a){return a>=100000}", 99999, RuleOutcome::kNotUsable},
      {"one is truthy", "function check(a){return 1}", 1, RuleOutcome::kPass},
      {"a string is truthy", "function check(a){return 'x'}", 1, RuleOutcome::kPass},
      {"zero is falsy", "function check(a){return 0}", 1, RuleOutcome::kNotUsable},
      {"empty string is falsy", "function check(a){return ''}", 1, RuleOutcome::kNotUsable},
      {"undefined is falsy", "function check(a){}", 1, RuleOutcome::kNotUsable},
      {"null is falsy", "function check(a){return null}", 1, RuleOutcome::kNotUsable},
      {"an object is truthy", "function check(a){return {}}", 1, RuleOutcome::kPass},
      {"the amount is a number", "function check(a){return typeof a === 'number'}", 5, RuleOutcome::kPass},
      {"large amounts are exact", "function check(a){return a === 9007199254740991}", 9007199254740991,
       RuleOutcome::kPass},
      {"syntax error", "function check(a){return a>=", 1, RuleOutcome::kSyntaxError},
      {"throw at load", "throw new Error('x'); function check(a){return true}", 1, RuleOutcome::kException},
      {"throw in check", "function check(a){throw 'x'}", 1, RuleOutcome::kException},
      {"no check", "var other = 1;", 1, RuleOutcome::kNoCheck},
      {"empty script", "", 1, RuleOutcome::kNoCheck},
      {"a NUL inside", std::string("function check(a){return 1}\0 junk", 33), 1, RuleOutcome::kSyntaxError},
      {"check is a number", "check = 5;", 1, RuleOutcome::kNoCheck},
      {"getter that throws", "Object.defineProperty(this,'check',{get:function(){throw 1}})", 1,
       RuleOutcome::kException},
      {"no print", "function check(a){return typeof print === 'undefined'}", 1, RuleOutcome::kPass},
      {"no alert", "function check(a){return typeof alert === 'undefined'}", 1, RuleOutcome::kPass},
      {"no require", "function check(a){return typeof require === 'undefined'}", 1, RuleOutcome::kPass},
      {"no engine object", "function check(a){return typeof Duktape === 'undefined'}", 1, RuleOutcome::kPass},
      {"loop at load", "while(true){} function check(a){return true}", 1, RuleOutcome::kTimeLimit},
      {"loop in check", "function check(a){while(true){}}", 1, RuleOutcome::kTimeLimit},
      {"loop that catches", "function check(a){for(;;){try{try{for(;;){}}catch(e){}}catch(e){}}}", 1,
       RuleOutcome::kTimeLimit},
      {"string growth", "var s='x'; while(true){s=s+s;} function check(a){return true}", 1,
       RuleOutcome::kMemoryCap},
      {"array growth", "function check(a){var x=[];while(true){x.push([1,2,3,4,5,6,7,8]);}}", 1,
       RuleOutcome::kMemoryCap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = steppingContext();
    ASSERT_TRUE(context.valid());
    EXPECT_EQ(outcomeName(context.evaluateRule(c.script, c.amount)), std::string(outcomeName(c.expected)));
  }
}

// What the rules refused by a cap may have charged before the refusal: the
// texts they built on the way (each as its buffer and as its string), never
// a walk of the list.
constexpr uint64_t kRefusalWork = 512 * 1024;

TEST(RuleHeapTest, NativeCallsPastTheTextAndListCapsAreRefusedBeforeTheyRun) {
  // Each of these is one native call the deadline cannot interrupt; without
  // the caps every one of them runs for minutes.
  const std::string kHuge = "var x=[]; x.length=4294967295; ";
  const std::string kLongTexts =
      "var h='a'; while(h.length<65536) h+=h; var n=h.substring(0,32767)+'b'; ";
  struct Case {
    const char* name;
    std::string script;
    RuleOutcome expected;
  } cases[] = {
      {"join of a huge sparse array", kHuge + "function check(a){return x.join('')}", RuleOutcome::kMemoryCap},
      {"reverse of it", kHuge + "function check(a){x.reverse(); return true}", RuleOutcome::kMemoryCap},
      {"unshift onto it", kHuge + "function check(a){x.unshift(1); return true}", RuleOutcome::kMemoryCap},
      {"concat of it", kHuge + "function check(a){return [].concat(x).length}", RuleOutcome::kMemoryCap},
      {"JSON of it", kHuge + "function check(a){return JSON.stringify(x)}", RuleOutcome::kMemoryCap},
      {"a huge array-like", "function check(a){return Array.prototype.join.call({length:4294967295},'')}",
       RuleOutcome::kMemoryCap},
      {"a caught refusal is an ordinary error", kHuge + "function check(a){try{x.join('')}catch(e){} return true}",
       RuleOutcome::kPass},
      {"a text past the cap", "var s='x'; while(s.length<4194304) s+=s; function check(a){return true}",
       RuleOutcome::kMemoryCap},
      {"a repeated text past the cap", "function check(a){return 'ab'.repeat(40000).length}",
       RuleOutcome::kMemoryCap},
      {"search of the longest texts ends", kLongTexts + "function check(a){return h.indexOf(n) >= 0}",
       RuleOutcome::kNotUsable},
      {"a list at the cap still works", "var y=[]; y.length=65536; function check(a){return y.join('').length === 0}",
       RuleOutcome::kPass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The caps, not the clock, end these rules: a time limit that no amount
    // of work here reaches, even the search that compares its texts at every
    // place.
    RuleHeap context(kUnspentBudget, kTestCap, 2 * kUnspentBudget, 64 * 1024, 64 * 1024, steppingClock());
    EXPECT_EQ(outcomeName(context.evaluateRule(c.script, 1)), std::string(outcomeName(c.expected)));
    // A refusal comes before the walk: a call that walked until the heap
    // was full would have charged its entries by then.
    if (c.expected == RuleOutcome::kMemoryCap) {
      EXPECT_LE(context.budget().workCharged, kRefusalWork);
    }
  }
}

TEST(RuleHeapTest, ARegexpThatBacktracksLooksAtTheDeadline) {
  // Well under the step limit per call, but the matcher checks the clock as
  // it goes, so a loop of such calls cannot outlive the limit inside them.
  RuleHeap context(10ms, kTestCap, 1000ms, RuleHeap::kDefaultTextCap, RuleHeap::kDefaultListCap,
                      steppingClock());
  EXPECT_EQ(context.evaluateRule("function check(a){var s='aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!';"
                                 "for(;;){try{/(a+)+$/.test(s)}catch(e){}}}",
                                 1),
            RuleOutcome::kTimeLimit);
}

TEST(RuleHeapTest, LoopsOfNativeCallsOnTheLongestTextsEndAtTheLimit) {
  // Each call is cheap to write and walks a text or list near its cap; a
  // loop of them once ran for many minutes between two looks at the clock.
  // Every rule must end at the limit, with a bounded amount of work charged
  // between two looks and in all.
  const std::string kTexts =
      "var h='a'; while(h.length<65536) h+=h; h=h.substring(0,65535); var n=h.substring(0,32767)+'b';"
      "var u='%41%42%43%44%45%46%47%48'; while(u.length<49152) u+=u;"
      "var l=[]; l.length=65535; for(var j=0;j<4096;j++) l[j]=h; ";
  struct Case {
    const char* name;
    const char* loop;
  } cases[] = {
      {"indexOf", "for(;;){h.indexOf(n)}"},
      {"lastIndexOf", "for(;;){h.lastIndexOf(n)}"},
      {"includes", "for(;;){h.includes(n)}"},
      {"split", "for(;;){h.split(n)}"},
      {"replace", "for(;;){h.replace(n,'x')}"},
      {"decodeURIComponent", "for(;;){decodeURIComponent(u)}"},
      {"decodeURIComponent that throws", "var b=u+'%'; for(;;){try{decodeURIComponent(b)}catch(e){}}"},
      {"encodeURIComponent", "for(;;){encodeURIComponent(h.substring(0,20000))}"},
      {"unescape", "for(;;){unescape(u)}"},
      {"toUpperCase", "for(;;){h.toUpperCase()}"},
      {"comparison", "var g=h.substring(0,65534)+'b'; for(;;){h<g}"},
      {"array indexOf", "for(;;){l.indexOf(1)}"},
      {"array join of empties", "var e=[]; e.length=65535; for(;;){e.join('')}"},
      {"sort of long equal texts", "for(;;){l.slice(0,4096).sort()}"},
      {"JSON round trip", "for(;;){JSON.parse(JSON.stringify(n))}"},
      {"caught timeouts", "for(;;){try{for(;;){h.indexOf(n)}}catch(e){}}"},
  };
  constexpr size_t kStretchCeiling = 256 * 1024;
  constexpr uint64_t kWorkCeiling = 256ull * 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RuleHeap context(RuleHeap::kDefaultTimeLimit, RuleHeap::kDefaultMemoryCap, 1000ms,
                        RuleHeap::kDefaultTextCap, RuleHeap::kDefaultListCap, steppingClock());
    EXPECT_EQ(outcomeName(context.evaluateRule(kTexts + "function check(a){" + c.loop + "}", 1)),
              std::string(outcomeName(RuleOutcome::kTimeLimit)));
    EXPECT_LE(context.budget().longestStretch, kStretchCeiling);
    EXPECT_LE(context.budget().workCharged, kWorkCeiling);
  }
}

TEST(RuleHeapTest, AContextHasOneBudgetForAllItsRules) {
  RuleHeap context(10ms, kTestCap, 25ms, RuleHeap::kDefaultTextCap, RuleHeap::kDefaultListCap,
                      steppingClock());
  int ran = 0;
  for (int i = 0; i < 50 && !context.budgetSpent(); ++i, ++ran) {
    EXPECT_EQ(context.evaluateRule("function check(a){while(true){}}", 1), RuleOutcome::kTimeLimit);
  }
  // Two full rule limits and a shortened third fit the budget; the rest never start.
  EXPECT_LE(ran, 3);
  EXPECT_TRUE(context.budgetSpent());
  EXPECT_EQ(context.evaluateRule("function check(a){return true}", 1), RuleOutcome::kTimeLimit);
}

TEST(RuleHeapTest, ANullViewIsAnEmptyScript) {
  auto context = steppingContext();
  // The engine reads a null buffer as "compile the stack top"; the sandbox
  // must not hand it one.
  EXPECT_EQ(context.evaluateRule(std::string_view(), 1), RuleOutcome::kNoCheck);
}

TEST(RuleHeapTest, CatastrophicRegexpEndsAtTheLoweredStepLimit) {
  // One native call that the instruction hook cannot interrupt: the lowered
  // step limit ends it with an exception after a million steps, a couple of
  // dozen looks at the clock. The engine's own limit would run a thousand
  // times as many and meet the deadline first.
  auto context = steppingContext();
  EXPECT_EQ(outcomeName(context.evaluateRule(
                "function check(a){return /(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')}", 1)),
            std::string(outcomeName(RuleOutcome::kException)));
}

TEST(RuleHeapTest, RulesOfOneContextShareGlobalsAndAFreshContextStartsEmpty) {
  auto first = steppingContext();
  EXPECT_EQ(first.evaluateRule("var seen = 7; function check(a){return true}", 1), RuleOutcome::kPass);
  EXPECT_EQ(first.evaluateRule("function check(a){return seen === 7}", 1), RuleOutcome::kPass);
  // A rule without `check` is judged by the one an earlier rule left.
  EXPECT_EQ(first.evaluateRule("var other = 1;", 1), RuleOutcome::kPass);

  auto second = steppingContext();
  EXPECT_EQ(second.evaluateRule("function check(a){return typeof seen === 'undefined'}", 1), RuleOutcome::kPass);
  EXPECT_EQ(second.evaluateRule("var other = 1;", 1), RuleOutcome::kPass);
}

TEST(RuleHeapTest, RulesAfterARunawayOneStillRun) {
  auto context = steppingContext();
  EXPECT_EQ(context.evaluateRule("function check(a){while(true){}}", 1), RuleOutcome::kTimeLimit);
  EXPECT_EQ(context.evaluateRule("function check(a){return a > 0}", 1), RuleOutcome::kPass);
  // A global that keeps its growth would starve every later rule.
  EXPECT_EQ(context.evaluateRule("var keep='x'; while(true){keep=keep+keep;}", 1), RuleOutcome::kMemoryCap);
  EXPECT_EQ(context.evaluateRule("function check(a){return a > 0}", 1), RuleOutcome::kPass);
}

TEST(RuleHeapTest, TheDefaultLimitsRunOrdinaryRules) {
  // The default limits and caps, counted in looks at the clock, leave an
  // ordinary rule room to run.
  RuleHeap context(RuleHeap::kDefaultTimeLimit, RuleHeap::kDefaultMemoryCap,
                      RuleHeap::kDefaultCountBudget, RuleHeap::kDefaultTextCap, RuleHeap::kDefaultListCap,
                      steppingClock());
  EXPECT_EQ(context.evaluateRule("function check(a){return a === 100}", 100), RuleOutcome::kPass);
}

TEST(RuleHeapTest, ACapTooSmallForTheEngineFailsEveryRule) {
  auto context = steppingContext(1024);
  EXPECT_FALSE(context.valid());
  EXPECT_EQ(context.evaluateRule("function check(a){return true}", 1), RuleOutcome::kMemoryCap);
}

}  // namespace
}  // namespace qf::platform::script
