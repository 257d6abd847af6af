#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// No case here is about how fast a host starts: a loaded machine's start
// decides nothing.
constexpr auto kHostStartWait = 1min;

// A heap whose clock moves a millisecond at each look: limits are reached by
// work done. The client's own bound is far out of reach: these cases are
// about what crosses, not about ending hosts.
PageLimits hostedLimits() {
  PageLimits limits;
  limits.memoryCap = size_t{4} << 20;
  limits.timeLimit = 400ms;
  limits.hostClock.step = 1ms;
  limits.grace = 10min;
  limits.startWait = kHostStartWait;
  return limits;
}

// A heap whose own deadline never comes: only the client's end of the host
// stops a run that does not stop by itself. Its bound is seconds, since what
// a page defines before it runs is a request under the same bound.
PageLimits deadlineOffLimits() {
  PageLimits limits;
  limits.timeLimit = 50ms;
  limits.grace = 2s;
  limits.hostClock.step = 0ms;
  limits.startWait = kHostStartWait;
  return limits;
}

bool processGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// What holds the engine inside one step or past its deadline: a character
// class walked range by range, catch frames that each meet the refusal of
// a full heap on the way out, a lookup through `with` scopes over a deep
// prototype chain, and a plain spin. Each runs until it is ended: a shape
// that could end by itself (a lookup of a name nowhere defined throws)
// would pass or fail by how fast the machine is.
struct Shape {
  const char* name;
  std::string script;
};
const std::vector<Shape>& hostileShapes() {
  static const std::vector<Shape> shapes = {
      {"a class of a million entries", "new RegExp('[' + 'b'.repeat(1 << 20) + ']').test('a'.repeat(70000))"},
      {"catch frames over a full heap",
       "var keep = []; try { for (;;) keep.push('x' + keep.length); } catch (e) {}"
       "function f(n) { try { if (n > 0) f(n - 1); else for (;;) {} } catch (e) { for (;;) {} } } f(1000)"},
      {"with over a deep chain",
       "var o = {}; for (var i = 0; i < 2000; i++) o = Object.create(o);"
       "var x = 0; var s = 'x'; for (var j = 0; j < 300; j++) s = 'with (o) {' + s + '}'; for (;;) eval(s)"},
      {"a spin", "for (;;) {}"},
  };
  return shapes;
}

TEST(ScriptHostTest, ValuesFunctionsAndNestedRunsCrossToTheHost) {
  PageContext page(hostedLimits());
  ASSERT_TRUE(page.valid());
  std::vector<json> calls;
  ASSERT_TRUE(page.defineGlobalAlias("window"));
  ASSERT_TRUE(page.defineValue("document.title", "Title"));
  ASSERT_TRUE(page.defineFunction("host.echo", [&](const json& arguments) {
    calls.push_back(arguments);
    return std::optional<json>(arguments.empty() ? json(nullptr) : arguments[0]);
  }));
  ASSERT_TRUE(page.defineFunction("host.refuse", [](const json&) -> std::optional<json> {
    throw PageScriptError{"refused here"};
  }));
  ASSERT_TRUE(page.defineFunction("host.nested", [&](const json& arguments) {
    EXPECT_TRUE(page.answering());
    // A run from inside a call sees what the outer run left.
    return std::optional<json>(page.run(arguments[0].get<std::string>()).value);
  }));
  int reads = 0;
  ASSERT_TRUE(page.defineGetter("document.counter", [&](const json&) { return std::optional<json>(++reads); }));
  EXPECT_FALSE(page.defineFunction("", [](const json&) { return std::optional<json>(); }));
  EXPECT_FALSE(page.defineValue("document.title.x", 1)) << "a step that is no object";

  EXPECT_EQ(page.run("window.document.title + ' ' + typeof window.host.echo").value, json("Title function"));
  EXPECT_EQ(page.run("host.echo({a: [1, 'b', null]}, undefined)").value, json({{"a", json::array({1, "b", nullptr})}}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], json::array({json({{"a", json::array({1, "b", nullptr})}}), nullptr}));
  EXPECT_EQ(page.run("try { host.refuse() } catch (e) { 'caught ' + e.message }").value, json("caught refused here"));
  EXPECT_EQ(page.run("var outer = 20; host.nested('outer + 1') * 2").value, json(42));
  EXPECT_EQ(page.run("document.counter + document.counter").value, json(3));
  EXPECT_FALSE(page.answering());

  struct Case {
    const char* script;
    PageRunStatus status;
  } failures[] = {
      {"(", PageRunStatus::kSyntaxError},
      {"throw new Error('bad')", PageRunStatus::kException},
      {"for (;;) {}", PageRunStatus::kTimeLimit},
      {"var a = []; for (;;) a.push('y' + a.length)", PageRunStatus::kMemoryCap},
  };
  for (const auto& c : failures) {
    EXPECT_EQ(page.run(c.script).status, c.status) << c.script;
    // The heap's own limits leave the page's context usable.
    EXPECT_EQ(page.run("outer").value, json(20)) << "after " << c.script;
  }
}

TEST(ScriptHostTest, AValueOfMebibytesCrossesWhole) {
  // A text value crosses once and whole, and the page goes on. (The time
  // limit is far: a loaded machine may take a while over 3 MiB; what a
  // value's size may add to a run's bound is the stand-in hosts' case.)
  PageLimits limits;
  limits.timeLimit = 1min;
  limits.startWait = kHostStartWait;
  PageContext page(limits);
  const auto large = page.run("var s = 'x'.repeat(3 << 20); s");
  ASSERT_TRUE(large.ok()) << large.error;
  ASSERT_TRUE(large.value && large.value->is_string());
  EXPECT_EQ(large.value->get<std::string>().size(), size_t{3} << 20);
  EXPECT_EQ(large.text.size(), size_t{3} << 20);
  EXPECT_EQ(page.run("s.length + 1").value, json((3 << 20) + 1)) << "the page goes on";
}

TEST(ScriptHostTest, WhatIsTooLargeForAFrameIsRefusedAndThePageGoesOn) {
  PageContext page(hostedLimits());
  // Six bytes each as JSON.
  const std::string huge(ScriptFrames::kMaxFrameBytes / 6 + 1, '\x01');
  ASSERT_TRUE(page.defineFunction("huge", [&](const json&) { return std::optional<json>(huge); }));
  const auto script = page.run(huge + "1");
  EXPECT_EQ(script.status, PageRunStatus::kException);
  EXPECT_EQ(script.error, "the script is larger than a frame may be");
  EXPECT_EQ(page.run("try { huge(); 'crossed' } catch (e) { String(e) }").value,
            json("Error: the host function's value is larger than a frame may be"));
  EXPECT_TRUE(page.valid()) << "the host was not at fault";
  EXPECT_EQ(page.run("6 * 7").value, json(42));
}

TEST(ScriptHostTest, AnAsynchronousAnswerLetsTheRunWaitInItsHost) {
  PageContext page(hostedLimits());
  std::optional<PageContext::Reply> later;
  ASSERT_TRUE(page.defineAsyncFunction("ask", [&](const json& arguments, PageContext::Reply reply) {
    if (!arguments.empty() && arguments[0] == "now") return reply(json("at once"));
    if (!reply.mayWait()) return reply(json("could not wait"));
    later = reply;
  }));
  ASSERT_TRUE(page.defineFunction("nestedAsk", [&](const json&) {
    return std::optional<json>(page.run("ask('later')").value);
  }));

  EXPECT_EQ(page.run("ask('now')").value, json("at once"));
  EXPECT_EQ(page.run("ask('later')").value, json("could not wait")) << "a plain run cannot wait";

  std::vector<PageRunResult> ended;
  auto first = page.start("var got = ask('later'); got + '!'", [&](const PageRunResult& r) { ended.push_back(r); });
  EXPECT_EQ(first.status, PageRunStatus::kWaiting);
  ASSERT_TRUE(later);
  EXPECT_TRUE(page.waiting());
  EXPECT_TRUE(ended.empty());
  // Beside the waiting run the page still answers a plain run.
  EXPECT_EQ(page.run("1 + 1").value, json(2));
  (*later)(json("answer"));
  (*later)(json("a second answer is ignored"));
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].value, json("answer!"));
  EXPECT_FALSE(page.waiting());

  // Inside another call nothing can wait either.
  later.reset();
  auto nested = page.start("nestedAsk()", [&](const PageRunResult& r) { ended.push_back(r); });
  EXPECT_EQ(nested.value, json("could not wait"));
  EXPECT_FALSE(later);
}

TEST(ScriptHostTest, ARunPastItsBoundEndsItsHostAndNoOtherPage) {
  platform::Runtime::clearReports();
  PageContext other(hostedLimits());
  ASSERT_TRUE(other.defineValue("kept", 7));
  for (const auto& shape : hostileShapes()) {
    SCOPED_TRACE(shape.name);
    PageContext page(deadlineOffLimits());
    ASSERT_TRUE(page.valid());
    const pid_t host = page.hostProcess();
    const auto result = page.run(shape.script);
    EXPECT_EQ(result.status, PageRunStatus::kTimeLimit) << result.error;
    EXPECT_TRUE(processGone(host)) << "the host was ended and reaped";
    // The page fails as a page from now on; the client goes on.
    const auto after = page.run("1");
    EXPECT_EQ(after.status, PageRunStatus::kException);
    EXPECT_EQ(after.error, "the page's script host was ended");
    EXPECT_FALSE(page.valid());
    EXPECT_EQ(other.run("kept * 6").value, json(42)) << "another page's heap is untouched";
  }
  bool told = false;
  for (const auto& report : platform::Runtime::reports())
    told = told || report.message.find("its script host was ended") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST(ScriptHostTest, AHostEndedInsideANestedRunFailsTheOuterRunToo) {
  PageContext page(deadlineOffLimits());
  ASSERT_TRUE(page.defineFunction("inner", [&](const json&) {
    EXPECT_EQ(page.run("for (;;) {}").status, PageRunStatus::kTimeLimit);
    return std::optional<json>(1);
  }));
  EXPECT_EQ(page.run("inner(); 'went on'").status, PageRunStatus::kTimeLimit);
}

TEST(ScriptHostTest, RulesRunInTheirHostAndARulePastItsBoundEndsTheCount) {
  RuleContext rules(100ms, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                    RuleContext::kDefaultListCap, HostClock{1ms}, 10min, kHostStartWait);
  ASSERT_TRUE(rules.valid());
  struct Case {
    const char* script;
    int64_t amount;
    RuleOutcome outcome;
  } cases[] = {
      {"function check(a){return a >= 100}", 100, RuleOutcome::kPass},
      {"function check(a){return a >= 100}", 99, RuleOutcome::kNotUsable},
      {"function check(", 1, RuleOutcome::kSyntaxError},
      {"function check(a){throw 1}", 1, RuleOutcome::kException},
      {"var check = 1", 1, RuleOutcome::kNoCheck},
      {"function check(a){for(;;){}}", 1, RuleOutcome::kTimeLimit},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcomeName(rules.evaluateRule(c.script, c.amount)), std::string(outcomeName(c.outcome))) << c.script;
  EXPECT_FALSE(rules.budgetSpent());

  for (const auto& shape : hostileShapes()) {
    SCOPED_TRACE(shape.name);
    RuleContext count(20ms, RuleContext::kDefaultMemoryCap, 1h, size_t{4} << 20, size_t{1} << 20, HostClock{0ms},
                      100ms, kHostStartWait);
    const pid_t host = count.hostProcess();
    EXPECT_EQ(count.evaluateRule(std::string("function check(a){") + shape.script + "}", 1), RuleOutcome::kTimeLimit);
    EXPECT_TRUE(processGone(host));
    EXPECT_TRUE(count.budgetSpent());
    EXPECT_EQ(count.evaluateRule("function check(a){return true}", 1), RuleOutcome::kTimeLimit);
  }
}

}  // namespace
}  // namespace qf::platform::script
