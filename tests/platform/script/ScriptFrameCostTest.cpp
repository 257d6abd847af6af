// What a frame within every bound of its bytes may cost the client to
// build: no more than a page's heap could hold, a few times its bytes, and
// no longer than the time its bytes had (the crossing's ceiling after the
// end of its script, the run's time before it). Past that it fails as too
// large to return, or as past its time, said once, and the next page runs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/engine/ScriptFrames.h"
#include "tests/platform/script/StandInHosts.h"

namespace qf::platform::script::framecost {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using standin::forgetPeak;
using standin::goneWithin;
using standin::hostWarnings;
using standin::anyEndOfACrossing;
using standin::byItsBytes;
using standin::endedAsOneOf;
using standin::Ending;
using standin::kPastTheCeiling;
using standin::kStartWait;
using standin::memoryKiB;
using standin::StandIn;

constexpr auto kCeiling = ScriptFrames::kCrossingCeiling;
constexpr int64_t kTextCapKiB = int64_t{PageLimits::kDefaultTextCap} >> 10;
// The late frames: a text a little past the cap as JSON writes it at its
// worst (24 MiB), and as many zeros as a page's heap could hold (2 MiB).
constexpr int64_t kLateKiB = 26 << 10;

TEST(ScriptFrameCostTest, AFrameWithinItsBytesCostsNoMoreThanItsHeapCouldHoldNorLongerThanItsTime) {
  // A run's value may cross until the ceiling, its bytes coming all the
  // while: the run's own time (100 ms, and the pause its bytes may leave,
  // long enough for the stand-in's pieces on a busy machine) ends well
  // before it.
  PageLimits crossing;
  crossing.timeLimit = 100ms;
  crossing.grace = kCeiling * 3 / 10;
  crossing.startWait = kStartWait;
  PageLimits running;
  running.startWait = kStartWait;
  const std::vector<Ending> tooLarge{{PageRunStatus::kMemoryCap, "would cost more than 16777216 bytes to build"}};
  struct Case {
    const char* part;
    PageLimits limits;
    // How the run may end: a status and what the one warning says.
    std::vector<Ending> endings;
    // The bound the code holds it to, from the run's start: the crossing's
    // ceiling or the run's time, and several seconds a busy machine may
    // take past them; a minute where the frame's bytes decide.
    std::chrono::milliseconds bound;
    // The client's peak memory: a few times the frame's bytes.
    int64_t peakKiB;
  } cases[] = {
      // 1.4 Mi objects, or arrays, in the bytes of a value as long as a
      // page's text cap: far more than a page's heap could hold. Refused
      // before any is built: the frame's bytes and their buffer's growth.
      {"empty-objects", byItsBytes(), tooLarge, 1min, 4 * kTextCapKiB},
      {"empty-arrays", byItsBytes(), tooLarge, 1min, 4 * kTextCapKiB},
      {"nested-arrays", byItsBytes(), tooLarge, 1min, 4 * kTextCapKiB},
      // The run's text and error are held to the cap as a text value is:
      // one longer than a text at the cap is written is refused unread
      // (its bytes and their buffer's growth), one a byte past it once
      // read (a text costs its reader its bytes and the parser's copies,
      // which the address sanitizer keeps resident).
      {"long-text", byItsBytes(),
       {{PageRunStatus::kMemoryCap, "a frame's text is longer than one of 4194304 bytes is written"}}, 1min,
       3 * 7 * kTextCapKiB},
      {"long-error", byItsBytes(), {{PageRunStatus::kMemoryCap, "a text longer than 4194304 bytes"}}, 1min,
       16 * kTextCapKiB},
      // A text as long as one past the cap may be written and as many
      // values as a page's heap could hold, its last bytes just before the
      // ceiling: what is left to read then is read by the ceiling, or the
      // run fails there; which, and why, depends on what the machine read
      // by then. A machine fast enough reads it whole: its bytes, the
      // parser's copy of the text and the values, which the address
      // sanitizer keeps resident. (That the scan and the parse stop at the
      // frame's time is decided by how far they got, in BoundedJsonTest and
      // ScriptHostBoundaryTest.)
      {"late-text", crossing, anyEndOfACrossing(), kCeiling + kPastTheCeiling, 10 * kLateKiB},
      // The same as a call, its last bytes a second into the run's 1.25 s:
      // it is read and answered within the run's time, or the run fails
      // at its end.
      {"late-call", running, {{PageRunStatus::kTimeLimit, "ran past its time limit"}},
       PageLimits::kDefaultTimeLimit + PageLimits::kDefaultGrace + kPastTheCeiling, 10 * kLateKiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    platform::Runtime::clearReports();
    PageRunResult result;
    {
      StandIn standIn(c.part);
      PageContext page(c.limits);
      ASSERT_TRUE(page.valid());
      // The function the late call names (another part's result answers the
      // page's first request).
      if (std::string(c.part) == "late-call") {
        ASSERT_TRUE(page.defineFunction("called", [](const json&) -> std::optional<json> { return std::nullopt; }));
      }
      const pid_t host = page.hostProcess();
      ASSERT_TRUE(forgetPeak());
      const int64_t before = memoryKiB("VmRSS");
      const auto started = Clock::now();
      result = page.run("1");
      const auto took = Clock::now() - started;
      if (result.status == PageRunStatus::kMemoryCap) {
        EXPECT_EQ(result.error, kValueTooLargeError);
      }
      EXPECT_LT(took, c.bound);
      EXPECT_LT(memoryKiB("VmHWM") - before, c.peakKiB);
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

}  // namespace
}  // namespace qf::platform::script::framecost
