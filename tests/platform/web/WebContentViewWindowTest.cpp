// A page's window without a clock of the limits' own counts real time, also
// on a virtual main loop (a scripted run's, this test's), where a run takes
// no time: runs that spin to their limit spend the budget there too. The
// slice of a turn stays on the loop's clock, so what those runs spent in
// real time queues nothing behind them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/RunLoop.h"
#include "platform/script/PageScriptWindow.h"
#include "platform/web/WKWebView.h"
#include "tests/platform/web/WebStandInFixture.h"

namespace qf::uikit {
namespace {

using nlohmann::json;

// Runs end on the script host's real deadline, 50 ms; two of them spend
// the 100 ms budget however fast the machine is, and the window lasts
// longer than any case. A slice of 1 ms would queue every run after the
// first, were it counted on real time.
class WebContentViewWindowTest : public test::WebStandInFixture {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    platform::script::PageLimits limits;
    limits.timeLimit = std::chrono::milliseconds(50);
    limits.windowBudget = std::chrono::milliseconds(100);
    limits.window = std::chrono::hours(1);
    limits.yieldSlice = std::chrono::milliseconds(1);
    limits.grace = std::chrono::minutes(10);
    web_ = plainPageUnder(limits);
    ASSERT_FALSE(web_->isLoading());
  }
  void TearDown() override {
    web_.reset();
    WebStandInFixture::TearDown();
  }

  std::shared_ptr<WKWebView> web_;
};

TEST_F(WebContentViewWindowTest, RunsSpendTheBudgetInRealTimeWhileTheLoopsClockStandsStill) {
  std::vector<std::string> answered;
  const double before = loop().now();
  for (int i = 1; i <= 3; ++i) {
    web_->evaluateJavaScript("for (;;) {}", [&answered](const std::optional<json>&,
                                                         const std::optional<platform::HttpError>& e) {
      answered.push_back(e ? e->description : "ran");
    });
  }
  std::optional<size_t> atTask;
  platform::RunLoop::main().post([&] { atTask = answered.size(); });
  for (int turn = 0; turn < 20; ++turn) loop().advance(0);
  EXPECT_EQ(loop().now(), before);
  ASSERT_TRUE(atTask);
  EXPECT_EQ(*atTask, 3u) << "the turn's slice is the loop's: nothing was queued for a later turn";
  ASSERT_EQ(answered.size(), 3u);
  EXPECT_EQ(answered[0], "time limit");
  // The second run was refused already where the first (its host's start
  // included) took 100 ms.
  EXPECT_EQ(answered[2], platform::script::PageScriptWindow::kRefusedError);
}

}  // namespace
}  // namespace qf::uikit
