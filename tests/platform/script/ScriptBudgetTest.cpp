#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/script/engine/PageHeap.h"
#include "platform/script/engine/RuleHeap.h"
#include "platform/script/engine/ScriptBudget.h"

#if defined(__SANITIZE_ADDRESS__)
#define QF_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(QF_TEST_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;

// Once started, the clock moves one millisecond at each look, so a run's
// limit in milliseconds is the number of looks it gets, and the work a run
// does is counted, not timed: a slow machine does the same work in more
// time. Until then it stands still, so building a test's values takes no
// time at all.
struct ClockOfLooks {
  std::shared_ptr<int64_t> ticks = std::make_shared<int64_t>(0);
  std::shared_ptr<bool> started = std::make_shared<bool>(false);

  ScriptBudget::Clock clock() const {
    return [ticks = ticks, started = started] {
      if (*started) ++*ticks;
      return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(*ticks);
    };
  }
  void start() const { *started = true; }
};

constexpr auto kLoopLimit = 10ms;

// What a built-in is charged for one entry it copies or walks: the bytes of
// a value slot.
constexpr uint64_t kEntryUnits = 16;
constexpr uint64_t entries(uint64_t count) { return count * kEntryUnits; }
// A native call counts as an entry, an allocation as one unit, and so does
// a step along a prototype or scope chain.
constexpr uint64_t allocations(uint64_t count) { return count; }
constexpr uint64_t walks(uint64_t count) { return count; }

// One loop of a built-in that copies, walks or compares much. `setup` runs
// as a run of its own; `call` is repeated for ever, each time counted in
// `n`; `work` is at least what one call does, in bytes read or entries (as
// their bytes) walked.
struct Loop {
  const char* name;
  const char* setup;
  const char* call;
  uint64_t work;
};

// Small enough that the sanitizer build makes them quickly, large enough
// that a call charging nothing would do many times a stretch's work between
// two looks (the executor looks only every few thousand instructions).
const std::string kSetup =
    "var l=[]; for(var i=0;i<8000;i++) l.push(i);"
    "var x=l.slice(0,4000);"
    "var o={}; for(var i=0;i<8000;i++) o['k'+i]=i;"
    "var d={}; for(var i=0;i<4000;i++) d['k'+i]={value:i,enumerable:true};"
    "var e=[]; e.length=8000;"
    "var h='a'.repeat(65535); var hs=h.substring(0,2048); var near=h.substring(0,1023)+'b';"
    "var blanks=' '.repeat(60000)+'1'; var source=';'.repeat(60000); var comment='/*'+blanks+'*/';"
    "var b1=new Buffer(65536), b2=new Buffer(65536);"
    "var u1=new Uint8Array(65536), u2=new Uint8Array(65536);"
    "var n=0;";

// A text alike to its neighbour but for its last byte: each comparison of a
// sort reads all of it.
const std::string kAlikeTexts =
    "var alike=[]; for(var i=0;i<256;i++) alike.push(h.substring(0,4095)+String.fromCharCode(300-i));";

const Loop kLoops[] = {
    {"concat", "", "x.concat(x)", entries(8000)},
    {"concat of many arguments", "", "[].concat.apply([], x)", entries(4000)},
    {"Object.assign", "", "Object.assign({}, o)", entries(8000)},
    {"Object.defineProperties", "", "Object.defineProperties({}, d)", entries(8000)},
    {"Object.keys", "", "Object.keys(o)", entries(8000)},
    {"Object.getOwnPropertyNames", "", "Object.getOwnPropertyNames(o)", entries(8000)},
    {"for-in", "function keys(v){var k=0; for(var p in v) k++; return k}", "keys(o)", entries(8000)},
    {"for-in that leaves at the first key", "function first(v){for(var p in v) return p}", "first(o)",
     entries(8000)},
    {"Function.prototype.apply", "", "Math.max.apply(null, l)", entries(8000)},
    {"Reflect.apply", "", "Reflect.apply(Math.min, null, l)", entries(8000)},
    {"apply of an array-like", "var like=new Uint8Array(8000);", "Math.max.apply(null, like)", entries(8000)},
    {"a function bound to a long list", "var bound=Math.max.bind.apply(Math.max, [null].concat(l));", "bound()",
     entries(8000)},
    {"String.fromCharCode.apply", "", "String.fromCharCode.apply(null, l)", entries(8000)},
    {"join", "", "e.join('')", entries(8000)},
    {"forEach with a native callback", "", "l.forEach(Math.abs)", entries(8000)},
    {"forEach over holes", "", "e.forEach(Math.abs)", entries(8000)},
    {"map with a native callback", "", "l.map(Math.abs)", entries(8000)},
    {"reduce with a native callback", "", "l.reduce(Math.max)", entries(7999)},
    {"sort with a native comparison", "", "x.sort(Math.min)", entries(3999)},
    {"default sort of texts alike", kAlikeTexts.c_str(), "alike.sort()", 255 * 4095},
    {"JSON.stringify of a long list", "", "JSON.stringify(l)", entries(8000)},
    {"JSON.stringify of many keys", "var p={}; for(var i=0;i<4000;i++) p['k'+i]=i;", "JSON.stringify(p)",
     entries(4000)},
    {"JSON.parse of many values", "var t=JSON.stringify(l);", "JSON.parse(t)", entries(8000)},
    {"JSON.parse of many empty objects", "var objs='['+'{},'.repeat(8000)+'{}]';", "JSON.parse(objs)",
     allocations(8000)},
    {"Object.freeze", "var f=Object.freeze(Object.assign({}, o));", "Object.freeze(f)", entries(8000)},
    {"Object.isFrozen", "var f=Object.freeze(Object.assign({}, o));", "Object.isFrozen(f)", entries(8000)},
    {"indexOf of a byte the text lacks", "", "h.indexOf('b')", 65535},
    {"indexOf of a near match at each place", "", "hs.indexOf(near)", 1024 * 1024},
    {"replace of a near match at each place", "", "hs.replace(near,'x')", 1024 * 1024},
    {"split at a near match at each place", "", "hs.split(near)", 1024 * 1024},
    {"decodeURIComponent that throws at the end", "var u='%41'.repeat(16384)+'%';",
     "try{decodeURIComponent(u)}catch(e){}", 3 * 16384},
    {"eval of a long text", "", "eval(source)", 60000},
    {"eval of a long comment", "", "eval(comment)", 60000},
    {"Function of a long text", "", "Function(source)", 60000},
    {"Function of a long comment", "", "Function(comment)", 60000},
    {"parseInt of blanks", "", "parseInt(blanks)", 60000},
    {"parseFloat of blanks", "", "parseFloat(blanks)", 60000},
    {"Number of blanks", "", "Number(blanks)", 60000},
    {"trim of blanks", "", "blanks.trim()", 60000},
    {"JSON.parse of blanks", "", "JSON.parse(blanks)", 60000},
    {"Number of a long run of digits", "var digits='1'.repeat(60000);", "Number(digits)", 60000},
    {"replace of an empty match at each place", "", "h.replace(/(?:)/g,'')", entries(65535)},
    {"split at an empty match at each place", "", "h.split(/(?:)/)", entries(65535)},
    {"match of an empty match at each place", "", "h.match(/(?:)/g)", entries(65535)},
    {"a pattern failing at each place", "var a8=h.substring(0,8192);", "/ab/.test(a8)", 2 * 8192},
    {"a pattern backtracking to the step limit", "var bt=h.substring(0,48)+'!';", "try{/(?:a+)+$/.test(bt)}catch(e){}",
     1000000},
    {"Buffer fill", "", "b1.fill(1)", 65536},
    {"Buffer compare", "", "b1.compare(b2)", 65536},
    {"Buffer copy", "", "b1.copy(b2)", 65536},
    {"typed array set", "", "u1.set(u2)", 65536},
    {"a fresh buffer", "", "new ArrayBuffer(65536)", 65536},
    {"caught timeouts", "", "try{for(;;){x.concat(x)}}catch(e){}", entries(8000)},
    {"a lookup through with scopes over a deep chain",
     "var wo={}; for(var i=0;i<2000;i++) wo=Object.create(wo);"
     "var ws='zz'; for(var j=0;j<50;j++) ws='with (wo) {'+ws+'}'; var zz=0; var wf=new Function('wo', ws);",
     "wf(wo)", walks(2000 * 50)},
    {"a property read through a deep chain", "var po={}; for(var i=0;i<4000;i++) po=Object.create(po);", "po.zz",
     walks(4000)},
};

// The work a budget may charge between two looks at the clock, and after
// the deadline passed. A rule's caps keep a single call small; a page's
// larger caps let one string or one list of its size go in one step.
constexpr uint64_t kRuleStretch = 256 * 1024;
constexpr uint64_t kPageStretch = PageLimits::kDefaultTextCap + kEntryUnits * PageLimits::kDefaultListCap;

// Past the limit the loop has had at most one look per millisecond, each
// after a bounded stretch; the calls the script made (n) did at least their
// work each.
void expectBoundedWork(const ScriptBudget& budget, int64_t calls, uint64_t work, uint64_t stretch) {
  const uint64_t looks = static_cast<uint64_t>(kLoopLimit.count()) + 2;
  EXPECT_LE(budget.longestStretch, stretch);
  EXPECT_LE(budget.workPastDeadline, stretch);
  EXPECT_LE(static_cast<uint64_t>(calls) * work, looks * stretch) << calls << " calls";
}

TEST(ScriptBudgetTest, RulesLoopingOnBuiltInsThatWalkManyEntriesEndAtTheirLimit) {
  for (const auto& loop : kLoops) {
    SCOPED_TRACE(loop.name);
    ClockOfLooks looks;
    RuleHeap context(kLoopLimit, RuleHeap::kDefaultMemoryCap, 60s, RuleHeap::kDefaultTextCap,
                        RuleHeap::kDefaultListCap, looks.clock());
    ASSERT_EQ(outcomeName(context.evaluateRule(kSetup + loop.setup + "function check(a){return true}", 1)),
              std::string(outcomeName(RuleOutcome::kPass)));
    looks.start();
    EXPECT_EQ(outcomeName(context.evaluateRule(std::string("function check(a){for(;;){") + loop.call + "; n++}}", 1)),
              std::string(outcomeName(RuleOutcome::kTimeLimit)));
    const ScriptBudget budget = context.budget();
    // The rule's globals outlive its timeout: the count is read back by
    // rules that compare it with a bound, halving the range each time.
    int64_t calls = 0;
    for (int64_t high = int64_t{1} << 24; calls < high;) {
      const int64_t middle = calls + (high - calls) / 2;
      if (context.evaluateRule("function check(a){return n > a}", middle) == RuleOutcome::kPass) {
        calls = middle + 1;
      } else {
        high = middle;
      }
    }
    expectBoundedWork(budget, calls, loop.work, kRuleStretch);
  }
}

PageLimits pageLimitsOfLooks(const ClockOfLooks& looks) {
  PageLimits limits;
  limits.timeLimit = kLoopLimit;
  limits.clock = looks.clock();
  return limits;
}

TEST(ScriptBudgetTest, PageScriptsLoopingOnBuiltInsThatWalkManyEntriesEndAtTheirLimit) {
  const Loop pageLoops[] = {
      {"join of a list at the page's cap", "var big=[]; big.length=1048576;", "big.join('x')", entries(1048576)},
      {"concat of a list at the page's cap", "var big=[]; big.length=1048576;", "[].concat(big)", entries(1048576)},
      {"eval of a text at the page's cap", "var big=';'.repeat(4194304);", "eval(big)", 4194304},
      {"parseInt of blanks at the page's cap", "var big=' '.repeat(4194303)+'1';", "parseInt(big)", 4194303},
      {"replace of an empty match at each place of the page's cap", "var big='a'.repeat(4194304);",
       "big.replace(/(?:)/g,'')", entries(4194304)},
      {"a character class of many ranges", "var cls=new RegExp('['+'b'.repeat(65536)+']'); var as=h.substring(0,2000);",
       "cls.test(as)", uint64_t{65536} * 2000},
  };
  auto check = [](const Loop& loop) {
    SCOPED_TRACE(loop.name);
    ClockOfLooks looks;
    PageHeap context(pageLimitsOfLooks(looks));
    const auto setup = context.run(kSetup + loop.setup);
    ASSERT_TRUE(setup.ok()) << setup.error;
    looks.start();
    const auto result = context.run(std::string("for(;;){") + loop.call + "; n++}");
    EXPECT_EQ(pageRunStatusName(result.status), std::string(pageRunStatusName(PageRunStatus::kTimeLimit)));
    const ScriptBudget budget = context.budget();
    const auto calls = context.run("n");
    ASSERT_TRUE(calls.value && calls.value->is_number_integer()) << calls.error;
    expectBoundedWork(budget, calls.value->get<int64_t>(), loop.work, kPageStretch);
  };
  for (const auto& loop : kLoops) check(loop);
  for (const auto& loop : pageLoops) check(loop);
}

TEST(ScriptBudgetTest, ALoopOfBytecodeLooksAtTheClockEveryFewThousandInstructions) {
  // An instruction may do native work the budget does not charge (a lookup,
  // a short concatenation), so the time between two looks is bounded only
  // by the instructions run between them; each turn here is at least one.
  constexpr uint64_t kInstructionsPerLook = 4096;
  ClockOfLooks looks;
  PageHeap context(pageLimitsOfLooks(looks));
  ASSERT_TRUE(context.run("var n=0").ok());
  looks.start();
  EXPECT_EQ(context.run("for(;;){n++}").status, PageRunStatus::kTimeLimit);
  const auto turns = context.run("n");
  ASSERT_TRUE(turns.value && turns.value->is_number_integer()) << turns.error;
  EXPECT_LE(turns.value->get<uint64_t>(), (static_cast<uint64_t>(kLoopLimit.count()) + 2) * kInstructionsPerLook);
}

TEST(ScriptBudgetTest, ATextLongerToCompileThanTheLimitEndsInTheCompiler) {
  // The compiler makes no string of what it reads, and a comment makes it
  // allocate nothing either; it is charged by what it reads.
  const std::string blank = "/*" + std::string(size_t{1} << 20, ' ') + "*/";
  {
    ClockOfLooks looks;
    looks.start();
    RuleHeap context(kLoopLimit, RuleHeap::kDefaultMemoryCap, 60s, RuleHeap::kDefaultTextCap,
                        RuleHeap::kDefaultListCap, looks.clock());
    EXPECT_EQ(outcomeName(context.evaluateRule(blank + "function check(a){return true}", 1)),
              std::string(outcomeName(RuleOutcome::kTimeLimit)));
    EXPECT_LE(context.budget().workPastDeadline, kRuleStretch);
  }
  ClockOfLooks looks;
  looks.start();
  PageHeap context(pageLimitsOfLooks(looks));
  EXPECT_EQ(pageRunStatusName(context.run(blank + "1").status),
            std::string(pageRunStatusName(PageRunStatus::kTimeLimit)));
  EXPECT_LE(context.budget().workPastDeadline, kPageStretch);
}

TEST(ScriptBudgetTest, PastTheDeadlineARefusedAllocationCollectsNothing) {
  // Each catch on the way out of a timed-out run makes a new error, whose
  // allocation is refused; collecting the heap again for each would cost
  // the whole heap's walk per frame.
  ClockOfLooks looks;
  PageHeap context(pageLimitsOfLooks(looks));
  ASSERT_TRUE(context.run("var keep=[]; for(var i=0;i<20000;i++) keep.push({k:'x'+i});"
                          "function f(n){ try { if (n>0) f(n-1); else for(;;){} } catch(e) { for(;;){} } }")
                  .ok());
  looks.start();
  EXPECT_EQ(context.run("f(100)").status, PageRunStatus::kTimeLimit);
  EXPECT_LE(context.budget().collectionsPastDeadline, 5u);
}

TEST(ScriptBudgetTest, PastTheDeadlineNoBlockGrows) {
  ClockOfLooks looks;
  ScriptBudget budget;
  budget.memoryCap = 1024;
  budget.clock = looks.clock();
  void* block = ScriptBudget::allocate(&budget, 64);
  ASSERT_NE(block, nullptr);
  budget.arm(0ms);
  looks.start();
  ASSERT_TRUE(budget.deadlinePassed());
  EXPECT_EQ(ScriptBudget::allocate(&budget, 8), nullptr);
  EXPECT_EQ(ScriptBudget::reallocate(&budget, block, 128), nullptr);
  // Unwinding still frees and shrinks.
  void* shrunk = ScriptBudget::reallocate(&budget, block, 16);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(budget.used, 16u);
  ScriptBudget::release(&budget, shrunk);
  EXPECT_EQ(budget.used, 0u);
}

TEST(ScriptBudgetTest, APageHasTextAndListCaps) {
  struct Case {
    const char* name;
    const char* script;
    PageRunStatus status;
  } cases[] = {
      {"a join past the list cap", "var a=[]; a.length=8000001; a.join('x')", PageRunStatus::kMemoryCap},
      {"an array made past the list cap", "new Array(8000001)", PageRunStatus::kMemoryCap},
      {"a length set past it, then walked", "var a=[]; a.length=8000001; a.indexOf(1)", PageRunStatus::kMemoryCap},
      {"apply of a list past it", "var a=[]; a.length=1048577; Math.max.apply(null, a)", PageRunStatus::kMemoryCap},
      {"a text past the text cap", "'ab'.repeat(2200000)", PageRunStatus::kMemoryCap},
      {"a caught refusal is an ordinary error", "try{new Array(8000001)}catch(e){} 1", PageRunStatus::kOk},
      {"an array made at the list cap", "new Array(1048576).length", PageRunStatus::kOk},
      {"a text at the cap", "'ab'.repeat(2097152).length", PageRunStatus::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock stands still: the caps, not the limit, end these runs.
    PageHeap context(pageLimitsOfLooks(ClockOfLooks()));
    const auto result = context.run(c.script);
    EXPECT_EQ(pageRunStatusName(result.status), std::string(pageRunStatusName(c.status))) << result.error;
  }
}

TEST(ScriptBudgetTest, AZeroSizeBlockIsOwnedByTheBudget) {
  ScriptBudget budget;
  budget.memoryCap = 1024;
  void* block = ScriptBudget::allocate(&budget, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(budget.used, 0u);
  void* grown = ScriptBudget::reallocate(&budget, block, 8);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(budget.used, 8u);
  ScriptBudget::release(&budget, grown);
  EXPECT_EQ(budget.used, 0u);

#if defined(QF_TEST_LEAK_CHECK)
  // A bound function without arguments keeps a zero-size block; the leak
  // checker must find the page's pointer to it while the page lives.
  PageHeap context;
  ASSERT_TRUE(context.run("var kept = function(){}.bind(null); typeof kept").ok());
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
}  // namespace qf::platform::script
