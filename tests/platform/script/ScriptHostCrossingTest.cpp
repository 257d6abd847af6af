// What a page's value may cost the client once its script is over: its
// frame crosses at the least pace and within the crossing's ceiling, its
// values no longer than the page's heap can write, or the run fails as too
// large to return, said once, and the next page runs. What else a host may
// send between requests, and what it starts with of the client's.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/script/engine/HostConfinement.h"
#include "platform/script/engine/ScriptFrames.h"
#include "tests/platform/script/StandInHosts.h"

namespace qf::platform::script::crossing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using standin::forgetPeak;
using standin::goneWithin;
using standin::hostWarnings;
using standin::byItsBytes;
using standin::endedAsOneOf;
using standin::Ending;
using standin::kPastTheCeiling;
using standin::kStartWait;
using standin::memoryKiB;
using standin::StandIn;

constexpr auto kCeiling = ScriptFrames::kCrossingCeiling;

PageLimits limitsWithGrace(std::chrono::milliseconds grace) {
  PageLimits limits;
  limits.timeLimit = 100ms;
  limits.grace = grace;
  limits.startWait = kStartWait;
  return limits;
}

std::chrono::milliseconds ofCeiling(int numerator, int denominator) { return kCeiling * numerator / denominator; }

// The value's bytes may pause three tenths of the build's ceiling, and the
// ceiling is far away: only the least pace ends a slower value in time.
PageLimits belowThePace() {
  PageLimits limits = limitsWithGrace(ofCeiling(3, 10));
  limits.crossingCeiling = std::chrono::minutes(5);
  return limits;
}

TEST(ScriptHostCrossingTest, AValueThatCannotCrossFailsAsTooLargeToReturnWithinItsCeiling) {
  // What a busy machine may also see: the stand-in's bytes paused past the
  // grace.
  const Ending paused{PageRunStatus::kTimeLimit, "stopped coming past its run's time limit"};
  struct Case {
    const char* part;
    PageLimits limits;
    // When the line must be free again, from the run's start: where the
    // time is the subject, far less than a client that did not stop would
    // be held.
    std::chrono::milliseconds within;
    std::vector<Ending> endings;
  } cases[] = {
      // As long as a frame may be, kept above the least pace: more than
      // the largest honest frame, so the ceiling ends it; a client with no
      // ceiling would be held until its last byte, some 33 s. (It starts
      // late, so that without a ceiling it would go on well past it.)
      {"value-at-least-pace", limitsWithGrace(ofCeiling(3, 5)), kCeiling + kPastTheCeiling,
       {{PageRunStatus::kMemoryCap, "came too slowly to cross"}, paused}},
      // A quarter of the least pace: ended once its bytes fall a pause
      // behind it (four thirds of a pause after the script's end), long
      // before the ceiling, which is set far away so that a client that
      // kept no pace would be held minutes.
      {"value-below-least-pace", belowThePace(), 1min, {{PageRunStatus::kMemoryCap, "came too slowly to cross"}, paused}},
      // 2 Mi short texts: within a frame's bytes and its count of values,
      // far more than a page's heap could hold; refused before one is
      // built, its scan going no further than what they would cost. Read
      // whole first, as the text below is: what decides here is what they
      // hold.
      {"short-strings", byItsBytes(), 1min,
       {{PageRunStatus::kMemoryCap, "would cost more than 16777216 bytes to build"}}},
      // One text, which costs its bytes alone, a byte longer than a value
      // the page's heap can write: it is read whole, as an honest text of
      // its length is, and refused by its length.
      {"text-value", byItsBytes(), 1min, {{PageRunStatus::kMemoryCap, "a text longer than 4194304 bytes"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    platform::Runtime::clearReports();
    PageRunResult result;
    {
      StandIn standIn(c.part);
      PageContext page(c.limits);
      ASSERT_TRUE(page.valid());
      const pid_t host = page.hostProcess();
      ASSERT_TRUE(forgetPeak());
      const int64_t before = memoryKiB("VmRSS");
      const auto started = Clock::now();
      result = page.run("1");
      const auto took = Clock::now() - started;
      if (result.status == PageRunStatus::kMemoryCap) {
        EXPECT_EQ(result.error, kValueTooLargeError);
      }
      EXPECT_LT(took, c.within);
      // Its bytes and their buffer, not the many times that its values
      // would cost.
      EXPECT_LT(memoryKiB("VmHWM") - before, 3 * int64_t{ScriptFrames::kMaxFrameBytes >> 10});
      EXPECT_TRUE(goneWithin(host, 60s)) << "ended";
      EXPECT_EQ(page.run("1").error, "the page's script host was ended");
    }
    const auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(endedAsOneOf(result.status, warnings[0], c.endings))
        << pageRunStatusName(result.status) << ": " << warnings[0];
    PageLimits limits;
    limits.startWait = kStartWait;
    PageContext next(limits);
    EXPECT_EQ(next.run("6 * 7").value, json(42)) << "the next page runs in a real host";
  }
}

TEST(ScriptHostCrossingTest, AnHonestValueOfAFewMebibytesCrosses) {
  // A value of a few MiB comes back whole through the frames. Its time
  // limit decides nothing: on CI's busy cores the script and the host's
  // writing of the value took more than two seconds. A value crossing past
  // the bound at the least pace is the stand-in rows' subject above.
  PageLimits limits;
  limits.timeLimit = 1min;
  limits.grace = 2s;
  limits.startWait = kStartWait;
  PageContext page(limits);
  const auto result = page.run("'x'.repeat(3 << 20)");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.text.size(), size_t{3} << 20);
  EXPECT_EQ(result.value, json(result.text));
}

TEST(ScriptHostCrossingTest, AResultWithAStatusNoRunEndsWithEndsTheHost) {
  for (const char* part : {"result-waiting", "result-no-host"}) {
    SCOPED_TRACE(part);
    platform::Runtime::clearReports();
    StandIn standIn(part);
    PageContext page(limitsWithGrace(10s));
    ASSERT_TRUE(page.valid());
    EXPECT_EQ(page.run("1").error, "the page's script host sent what it may not");
    EXPECT_FALSE(page.valid());
    const auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("a result no run has"), std::string::npos) << warnings[0];
  }
}

TEST(ScriptHostCrossingTest, WhatAHostDoesBetweenRequestsIsSaidOnceAsWhatItIs) {
  struct Case {
    const char* part;
    // Asked again after the first answer, or closed then.
    bool askedAgain;
    const char* page;
    const char* count;
  } cases[] = {
      // After the page's last run (its document's load, say): said as the
      // page closes.
      {"unasked-after", false, "A page's script host sent a frame between requests; it was ended",
       "A coupon rule's script host sent a frame between rules; it was ended"},
      {"unasked-after", true, "A page's script host sent a frame between requests; it was ended",
       "A coupon rule's script host sent a frame between rules; it was ended"},
      // Gone, not a frame of its own.
      {"leaves-after", true, "A page's script host went away (between requests)",
       "A coupon rule's script host went away (between rules)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.askedAgain ? ", asked again" : ", closed"));
    StandIn standIn(c.part);
    platform::Runtime::clearReports();
    {
      PageContext page(limitsWithGrace(10s));
      ASSERT_TRUE(page.valid());
      EXPECT_TRUE(page.run("1").ok());
      if (std::string(c.part) == "leaves-after") {
        ASSERT_TRUE(goneWithin(page.hostProcess(), 60s));
      }
      if (c.askedAgain) {
        const auto next = page.run("2");
        EXPECT_FALSE(next.ok());
        EXPECT_FALSE(page.valid());
      }
    }
    auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], c.page);

    platform::Runtime::clearReports();
    {
      RuleContext rules(10s, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                        RuleContext::kDefaultListCap, HostClock{}, RuleContext::kDefaultGrace, kStartWait);
      ASSERT_TRUE(rules.valid());
      EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kPass);
      if (std::string(c.part) == "leaves-after") {
        ASSERT_TRUE(goneWithin(rules.hostProcess(), 60s));
      }
      if (c.askedAgain) {
        EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
        EXPECT_TRUE(rules.budgetSpent());
      }
    }
    warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], c.count);
  }
}

// The variables a host's environment may hold: what it reads.
std::set<std::string> readByTheHost() {
  std::set<std::string> read;
  std::vector<const char*> names{"TZ"};
#ifdef QF_HOST_SANITIZED
  names.insert(names.end(), {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"});
#endif
  for (const char* name : names)
    if (const char* value = ::getenv(name)) read.insert(std::string(name) + "=" + value);
  return read;
}

TEST(ScriptHostCrossingTest, AHostStartsWithNothingOfTheClientsEnvironmentButWhatItReads) {
  struct Kept {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Kept> kept;
  for (const char* name : {"TZ", "QF_TEST_ACCESS_TOKEN"}) {
    const char* value = ::getenv(name);
    kept.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  ::setenv("TZ", "CST-8", 1);
  ::setenv("QF_TEST_ACCESS_TOKEN", "a person's secret", 1);
  // Hosts started from now on, the spare too.
  ScriptHostProcess::useExecutable(std::nullopt);
  std::set<std::string> environment;
  {
    PageLimits limits;
    limits.startWait = kStartWait;
    PageContext page(limits);
    ASSERT_TRUE(page.valid());
    std::ifstream file("/proc/" + std::to_string(page.hostProcess()) + "/environ");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\0', at);
      environment.insert(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(page.run("new Date(0).getTimezoneOffset()").value, json(-480)) << "the zone crosses";
  }
  const auto expected = readByTheHost();
  for (const auto& variable : kept) {
    if (variable.value) {
      ::setenv(variable.name, variable.value->c_str(), 1);
    } else {
      ::unsetenv(variable.name);
    }
  }
  ScriptHostProcess::useExecutable(std::nullopt);
  EXPECT_EQ(environment, expected);
  EXPECT_EQ(expected.count("TZ=CST-8"), 1u);
}

}  // namespace
}  // namespace qf::platform::script::crossing
