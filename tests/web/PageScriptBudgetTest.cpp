// A page whose bridge callbacks each spin to the per-run limit: the page's
// budget over its window bounds them all together, and the person's back
// is served between them.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/web/BridgeFixture.h"
#include "web/ScriptLiteral.h"

namespace qf::web::test {
namespace {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// Page scripts on a clock that moves a millisecond at each look, which the
// test reads as the scripts' time: a run ends at 100 ms, a page's runs at
// 300 ms per 10 s. Logged out, a request for pay parameters is answered at
// once through its callback.
class PageScriptBudgetTest : public BridgeFixture {
 protected:
  static constexpr int64_t kLimit = 100;
  static constexpr int64_t kWindow = 10000;
  static constexpr int kCallbacks = 30;

  void SetUp() override {
    BridgeFixture::SetUp();
    platform::script::PageLimits limits;
    limits.timeLimit = std::chrono::milliseconds(kLimit);
    limits.windowBudget = std::chrono::milliseconds(300);
    limits.window = std::chrono::milliseconds(kWindow);
    limits.yieldSlice = std::chrono::milliseconds(50);
    auto ticks = ticks_;
    limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
    limits.hostClock.step = std::chrono::milliseconds(1);
    limits.grace = std::chrono::minutes(10);
    uikit::WebContentView::setScriptLimits(limits);
    logOutThroughKit();
    ASSERT_NO_FATAL_FAILURE(show(webPage()));
    run("var spun = 0; cb = function () { ++spun; for (;;) {} }");
    // The page's earlier runs are of another window.
    *ticks_ += kWindow;
    platform::Runtime::clearReports();
  }
  void TearDown() override {
    uikit::WebContentView::setScriptLimits({});
    BridgeFixture::TearDown();
  }
  // The page asks for pay parameters `kCallbacks` times in one run.
  void askMany() {
    const std::string request =
        json{{"actionType", "getPayParams"}, {"params", {{"orderCode", "O1"}}}, {"callback", "cb"}}.dump();
    std::string script;
    for (int i = 0; i < kCallbacks; ++i) script += "native.webBroswerToApp(" + jsStringLiteral(request) + ");";
    auto result = driver().runScript(script, modern() ? uikit::WebPageDriver::ScriptThread::Main
                                                      : uikit::WebPageDriver::ScriptThread::Worker);
    ASSERT_TRUE(result.ok()) << result.error;
  }
  static size_t budgetWarnings() {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports())
      count += report.message.find("further scripts fail") != std::string::npos ? 1 : 0;
    return count;
  }

  std::shared_ptr<std::atomic<int64_t>> ticks_ = std::make_shared<std::atomic<int64_t>>(0);
};

TEST_P(PageScriptBudgetTest, SlowCallbacksStopAtThePagesBudgetWithOneWarning) {
  askMany();
  for (int turn = 0; turn < 200; ++turn) advance(0.01);
  EXPECT_EQ(budgetWarnings(), 1u) << "one line for the window, not one per refusal";
  const int64_t spent = ticks_->load();
  advance(5);
  EXPECT_LT(ticks_->load() - spent, kLimit) << "nothing left to run";
  // Past the window, which what the runs spent over the budget stretched:
  // on this clock, which moves at every look, the refusals' looks count too.
  *ticks_ += 2 * kWindow;
  auto spun = driver().runScript("spun");
  ASSERT_TRUE(spun.ok()) << spun.error;
  EXPECT_EQ(spun.value, json(3)) << "callbacks up to the budget, then none";
}

TEST_P(PageScriptBudgetTest, BackIsServedBetweenSlowCallbacksAndLeavingDropsTheRest) {
  askMany();
  const int64_t asked = ticks_->load();
  int64_t atBack = -1;
  int64_t left = -1;
  bool served = false;
  // The person taps back once the first callback has spun, the tap waiting
  // behind whatever is due on the main loop by then.
  int looks = 0;
  std::function<void()> tap = [&] {
    if (ticks_->load() - asked < kLimit && ++looks < 10000) {
      platform::RunLoop::main().post(tap);
      return;
    }
    atBack = ticks_->load();
    served = static_cast<bool>(ScreenDriver::back());
    left = ticks_->load();
  };
  platform::RunLoop::main().post(tap);
  advance(0);
  ASSERT_TRUE(served) << ScreenDriver::dump();
  EXPECT_LT(atBack - asked, 2 * kLimit) << "callbacks before the tap";
  advance(10);
  EXPECT_LT(ticks_->load() - left, kLimit) << "no callback of the page that left ran";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageScriptBudgetTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Modern" : "Legacy"; });

}  // namespace
}  // namespace qf::web::test
