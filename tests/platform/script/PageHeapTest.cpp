/*
 * Runs small page scripts through a PageHeap and checks what comes back: a status, an error, an
 * optional JSON value and a text. Limits are set when a heap is built, host functions, values and
 * getters are then defined on it, and run() calls follow that share its globals. Arguments and
 * results of host functions cross as JSON, so what JSON cannot hold is checked at that border.
 * Time comes from clocks the tests supply, which keeps the time limits independent of the
 * machine's speed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/runtime/Runtime.h"
#include "platform/script/engine/PageHeap.h"

namespace qf::platform::script {
namespace {

using platform::Runtime;

using namespace std::chrono_literals;
using nlohmann::json;

// A clock that moves one millisecond each time the engine looks at it: a
// runaway page meets a 400 ms limit after 400 checks, whatever the machine
// (the engine looks every few thousand instructions, so the pages here that
// build deep values need a few hundred looks).
PageLimits steppingLimits(size_t cap = size_t{2} << 20) {
  // The counter is held by shared_ptr so that copies of the clock go on counting together. The
  // first look reads 1 ms, since the tick is raised before it is read.
  auto ticks = std::make_shared<std::atomic<int64_t>>(0);
  PageLimits limits;
  limits.memoryCap = cap;
  limits.timeLimit = 400ms;
  limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
  return limits;
}

TEST(PageHeapTest, RunsAnswerTheirValueAsJsonAndAsText) {
  PageHeap context(steppingLimits());
  struct Case {
    const char* script;
    // Empty means that no JSON came out, as for undefined or a function. A script's null is
    // json(nullptr), which is a value and compares unequal to empty.
    std::optional<json> value;
    const char* text;
  } cases[] = {
      {"1 + 1", json(2), "2"},
      {"'a' + 'b'", json("ab"), "ab"},
      {"({a: [1, true, null]})", json{{"a", json::array({1, true, nullptr})}}, "[object Object]"},
      {"[1, 'x']", json::array({1, "x"}), "1,x"},
      {"null", json(nullptr), "null"},
      {"undefined", std::nullopt, ""},
      {"var x = 3;", std::nullopt, ""},
      {"(function () {})", std::nullopt, "function () {}"},
      {"'\\u2028 中'", json("\u2028 中"), "\u2028 中"},
      {"'\xF0\x9F\x98\x80' + '\\ud83d\\ude00'", json("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"'\\ud83d'", json("\xEF\xBF\xBD"), "\xEF\xBF\xBD"},
  };
  // One heap serves the whole table, so globals such as x stay defined for the later rows.
  for (const auto& c : cases) {
    auto result = context.run(c.script);
    ASSERT_TRUE(result.ok()) << c.script << ": " << result.error;
    EXPECT_EQ(result.value, c.value) << c.script;
    // For the function row only the missing value is checked; its text is not compared.
    if (std::string(c.script) != "(function () {})") {
      EXPECT_EQ(result.text, c.text) << c.script;
    }
  }
  EXPECT_EQ(context.run("typeof Duktape").text, "undefined") << "no engine internals";
  EXPECT_EQ(context.run("typeof alert").text, "undefined") << "nothing the caller did not define";
}

TEST(PageHeapTest, FailuresAreScriptErrors) {
  struct Case {
    const char* name;
    std::string script;
    PageRunStatus status;
  } cases[] = {
      {"syntax", "function (", PageRunStatus::kSyntaxError},
      {"throw", "throw new TypeError('bad')", PageRunStatus::kException},
      {"reference", "noSuchThing.x", PageRunStatus::kException},
      {"loop", "while (true) {}", PageRunStatus::kTimeLimit},
      {"loop that catches", "for (;;) { try { for (;;) {} } catch (e) {} }", PageRunStatus::kTimeLimit},
      {"string growth", "var s = 'x'; while (true) { s = s + s; }", PageRunStatus::kMemoryCap},
      {"array growth", "var a = []; while (true) { a.push([1, 2, 3, 4, 5, 6, 7, 8]); }", PageRunStatus::kMemoryCap},
  };
  for (const auto& c : cases) {
    // A fresh heap for each row, because one filled to its cap by a growth script could fail the
    // rows after it.
    PageHeap context(steppingLimits());
    // Defined before the failing script, so that reading it afterwards shows whether the globals
    // outlived the failure.
    ASSERT_TRUE(context.defineValue("kept", 42));
    auto result = context.run(c.script);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.error;
    EXPECT_FALSE(result.value) << c.name;
    // A script error leaves the document's context usable; a heap that
    // reached its cap may stay full, and then fails each run the same way.
    auto after = context.run("kept");
    if (c.status == PageRunStatus::kMemoryCap && !after.ok()) {
      EXPECT_EQ(after.status, PageRunStatus::kMemoryCap) << c.name;
    } else {
      // The clock is not reset between runs: after a loop stopped at 400 ms this still answers 42,
      // so the limit has to be counted from the start of each run.
      EXPECT_EQ(after.value, json(42)) << "after " << c.name;
    }
  }
  PageHeap context(steppingLimits());
  EXPECT_NE(context.run("throw new TypeError('bad')").error.find("bad"), std::string::npos);
}

TEST(PageHeapTest, ARunPausedInAHostCallSpendsNoTimeWhileItWaits) {
  // Time stands still unless a host function moves it, so the counting loop below costs 0 ms
  // however long it really takes.
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  PageLimits limits;
  limits.timeLimit = 20ms;
  limits.clock = [now] { return *now; };
  PageHeap context(limits);
  // A host call that waits a second for the user, paused or not.
  ASSERT_TRUE(context.defineFunction("waitPaused", [&](const json&) {
    // The pause must come before the jump and the resume after it; otherwise the 1000 ms would
    // count against the 20 ms limit.
    context.pauseRunClock();
    *now += 1s;
    context.resumeRunClock();
    return std::optional<json>(1);
  }));
  ASSERT_TRUE(context.defineFunction("waitUnpaused", [&](const json&) {
    *now += 1s;
    return std::optional<json>(1);
  }));
  // The loop after the host call gives the engine occasion to look at the clock again. Its closing
  // "i" makes 100000 the run's value.
  const std::string rest = "; var i = 0; while (i < 100000) i++; i";
  EXPECT_EQ(context.run("waitPaused()" + rest).value, json(100000));
  EXPECT_EQ(context.run("waitUnpaused()" + rest).status, PageRunStatus::kTimeLimit);
}

TEST(PageHeapTest, HostFunctionsValuesAndGettersCrossAsJson) {
  PageHeap context(steppingLimits());
  std::vector<json> calls;
  // With window standing for the global object, a path defined under "window." is also reached
  // without it, as the bare webkit call below does.
  ASSERT_TRUE(context.defineGlobalAlias("window"));
  ASSERT_TRUE(context.defineFunction("window.webkit.messageHandlers.native.postMessage", [&](const json& args) {
    calls.push_back(args);
    return std::optional<json>();
  }));
  // The arguments arrive as one JSON array and go back as one, so echo(1, 'two')[1] is 'two'.
  ASSERT_TRUE(context.defineFunction("echo", [](const json& args) { return std::optional<json>(args); }));
  ASSERT_TRUE(context.defineFunction("refuse", [](const json&) -> std::optional<json> {
    throw PageScriptError{"refused here"};
  }));
  ASSERT_TRUE(context.defineValue("document.title", "T"));
  int reads = 0;
  ASSERT_TRUE(context.defineGetter("document.cookie", [&](const json&) {
    return std::optional<json>("n=" + std::to_string(++reads));
  }));

  EXPECT_TRUE(context.run("window.webkit.messageHandlers.native.postMessage({a: 1, b: [true, null]})").ok());
  EXPECT_TRUE(context.run("webkit.messageHandlers.native.postMessage(undefined, function () {}, 'x')").ok());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], json::array({json{{"a", 1}, {"b", json::array({true, nullptr})}}}));
  // Undefined and a function become null instead of being dropped, so 'x' keeps its place as the
  // third argument.
  EXPECT_EQ(calls[1], json::array({nullptr, nullptr, "x"}));
  EXPECT_EQ(context.run("echo(1, 'two')[1]").value, json("two"));
  EXPECT_EQ(context.run("echo('\xF0\x9F\x98\x80')[0]").value, json("\xF0\x9F\x98\x80")) << "beyond the basic plane";
  EXPECT_EQ(context.run("window.document.title").value, json("T"));
  EXPECT_EQ(context.run("document.cookie + document.cookie").value, json("n=1n=2")) << "read anew each time";

  auto refused = context.run("refuse()");
  EXPECT_EQ(refused.status, PageRunStatus::kException);
  EXPECT_NE(refused.error.find("refused here"), std::string::npos);
  EXPECT_EQ(context.run("try { refuse(); 'no' } catch (e) { 'caught' }").value, json("caught"));
  auto cyclic = context.run("var o = {}; o.o = o; echo(o)");
  EXPECT_EQ(cyclic.status, PageRunStatus::kException) << "what JSON cannot carry does not cross";

  EXPECT_FALSE(context.defineValue("document.title.x", 1)) << "a step that is no object";
  EXPECT_FALSE(context.defineValue("", 1));
  EXPECT_FALSE(context.defineValue("a..b", 1));
}

TEST(PageHeapTest, OverDeepValuesFromThePageAreRefusedAndThePageRunsOn) {
  // Eight times the usual 2 MiB, so that the depth of the values decides the outcome and not the
  // memory cap.
  PageHeap context(steppingLimits(size_t{16} << 20));
  int echoed = 0;
  ASSERT_TRUE(context.defineFunction("echo", [&](const json& args) {
    ++echoed;
    return std::optional<json>(args);
  }));
  for (const int depth : {600, 10000, 30000}) {
    SCOPED_TRACE(depth);
    // The first array is level one and the loop wraps it depth - 1 times, so 600 gives exactly 600
    // levels.
    const std::string build = "var a = []; for (var i = 1; i < " + std::to_string(depth) + "; i++) a = [a]; ";
    // Reports outlive a run, so they are cleared for the count below to cover this depth alone.
    Runtime::clearReports();
    // Past 512 levels our reader refuses the answer; past 1000 the engine's
    // own encoder makes no text at all. Either way no value comes out.
    auto answer = context.run(build + "a");
    ASSERT_TRUE(answer.ok()) << answer.error;
    EXPECT_FALSE(answer.value);
    size_t refusals = 0;
    for (const auto& report : Runtime::reports()) {
      refusals += report.message == "page script: the value is nested deeper than 512 levels; left out";
    }
    // At 600 levels the text is made and the reader refuses it with one report; at 10000 no text
    // reaches the reader, so there is nothing to report.
    EXPECT_EQ(refusals, depth <= 1000 ? 1u : 0u);
    auto call = context.run(build + "echo(a)");
    EXPECT_EQ(call.status, PageRunStatus::kException);
    if (depth <= 1000) {
      EXPECT_NE(call.error.find("nested deeper than 512 levels"), std::string::npos) << call.error;
    }
    // The arguments are refused before the host function is entered, so its counter has not moved.
    EXPECT_EQ(echoed, 0);
    EXPECT_EQ(context.run("echo(1)[0]").value, json(1)) << "the page runs on";
    echoed = 0;
  }
}

TEST(PageHeapTest, AHostFunctionMayRunMorePageScriptAndAnyThreadMayRunTheContext) {
  PageHeap context(steppingLimits());
  ASSERT_TRUE(context.defineFunction("nested", [&](const json&) {
    // Runs in the same heap while the outer run waits: it sets the global inner to 5 and returns
    // 10. The outer script reads inner only after the call, hence 10 + 5 = 15.
    return std::optional<json>(context.run("inner = 5; inner * 2").value);
  }));
  EXPECT_EQ(context.run("nested() + inner").value, json(15));
  // A looping nested run still ends the outer one.
  ASSERT_TRUE(context.defineFunction("spin", [&](const json&) {
    // The nested result is dropped here, yet the outer run reports the time limit and never
    // answers its trailing 1.
    context.run("while (true) {}");
    return std::optional<json>();
  }));
  EXPECT_EQ(context.run("spin(); 1").status, PageRunStatus::kTimeLimit);

  std::thread::id seen;
  ASSERT_TRUE(context.defineFunction("where", [&](const json&) {
    seen = std::this_thread::get_id();
    return std::optional<json>();
  }));
  std::thread::id worker;
  std::thread thread([&] {
    worker = std::this_thread::get_id();
    context.run("where()");
  });
  thread.join();
  // A host function runs on the thread that called run(). Both ids are read after join(), so the
  // worker's writes are complete.
  EXPECT_EQ(seen, worker);
}

}  // namespace
}  // namespace qf::platform::script
