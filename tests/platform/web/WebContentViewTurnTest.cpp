// A burst of evaluations whose runs together pass the page's slice of a
// turn leaves room for what was queued on the main loop meanwhile (a
// person's tap): the rest of the burst runs after it, in its order.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/RunLoop.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebPageDriver.h"
#include "tests/platform/web/WebStandInFixture.h"

namespace qf::uikit {
namespace {

using nlohmann::json;

// Page scripts on a clock that moves a millisecond at each look: a run ends
// at 100 ms, and evaluations
// wait for a later turn once the runs of a turn add up to 150 ms. The
// window is out of reach.
class WebContentViewTurnTest : public test::WebStandInFixture {
 protected:
  static constexpr int64_t kLimit = 100;

  void SetUp() override {
    WebStandInFixture::SetUp();
    platform::script::PageLimits limits;
    limits.timeLimit = std::chrono::milliseconds(kLimit);
    limits.yieldSlice = std::chrono::milliseconds(150);
    limits.windowBudget = std::chrono::hours(1);
    auto ticks = ticks_;
    limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
    limits.hostClock.step = std::chrono::milliseconds(1);
    limits.grace = std::chrono::minutes(10);
    web_ = plainPageUnder(limits);
    ASSERT_FALSE(web_->isLoading());
    ASSERT_TRUE(WebPageDriver(web_).runScript("var order = [];").ok());
  }
  void TearDown() override {
    web_.reset();
    WebStandInFixture::TearDown();
  }

  std::shared_ptr<std::atomic<int64_t>> ticks_ = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<WKWebView> web_;
};

TEST_F(WebContentViewTurnTest, RunsPastTheSliceLetATaskQueuedMeanwhileGoFirst) {
  std::vector<std::string> answered;
  for (int i = 1; i <= 5; ++i) {
    web_->evaluateJavaScript("order.push(" + std::to_string(i) + "); for (;;) {}",
                             [&answered, i](const std::optional<json>&, const std::optional<platform::HttpError>& e) {
                               answered.push_back(std::to_string(i) + (e ? " failed" : " ran"));
                             });
  }
  std::optional<size_t> atTask;
  platform::RunLoop::main().post([&] { atTask = answered.size(); });
  for (int turn = 0; turn < 20; ++turn) loop().advance(0.01);
  ASSERT_TRUE(atTask);
  EXPECT_EQ(*atTask, 2u) << "two runs fill the slice; the task comes before the third";
  EXPECT_EQ(answered, (std::vector<std::string>{"1 failed", "2 failed", "3 failed", "4 failed", "5 failed"}));
  auto order = WebPageDriver(web_).runScript("order");
  ASSERT_TRUE(order.ok()) << order.error;
  EXPECT_EQ(order.value, json({1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace qf::uikit
