/*
 * Checks how many promotions count as usable for a purchase amount when a promotion carries a
 * small JavaScript rule. The helpers build a model over a list of promotions, with a stepping
 * clock and tight limits; a test then sets an amount, which runs the rules, and reads back the
 * count and the number of rules run. The fixture swaps the shared logger's appender for a
 * capturing one, so that the warnings left by failed rules can be read too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRInvestmentVCModel.h"
#include "shell/services/ZLogger.h"
#include "tests/shell/services/CapturingAppender.h"

namespace qf::buy {
namespace {

using namespace std::chrono_literals;

// Both optionals keep "absent" apart from a value: a js of nullopt is a promotion without a
// script, and isSelected stays unset unless the caller passes 1 for a pre-selected one.
ZQRPromotionSimpleModel promotion(const std::string& id, std::optional<std::string> js,
                                  std::optional<int64_t> isSelected = std::nullopt) {
  ZQRPromotionSimpleModel p;
  p.promotionId = id;
  p.js = std::move(js);
  p.isSelected = isSelected;
  return p;
}

// Passing nullopt leaves the product without a list, while an empty vector gives it an empty one.
// The limits have to be in place before the caller sets an amount, because setProjectFeeAmount
// runs the rules at once.
std::shared_ptr<ZQRInvestmentVCModel> modelWith(std::optional<std::vector<ZQRPromotionSimpleModel>> promotions) {
  auto product = std::make_shared<wealth::ZQRProjectDetailModel>();
  product->promotions = std::move(promotions);
  auto model = ZQRInvestmentVCModel::initWithProBuyPageModel(product);
  // The engine's clock moves a millisecond per look: a runaway rule ends
  // after a thousand looks, a few million instructions, while an ordinary
  // rule needs a handful and a greedy one meets the memory cap within a few
  // dozen. Which limit ends a rule depends on its work, never on the machine.
  model->ruleClock.step = 1ms;
  model->ruleTimeLimit = 1000ms;
  // At 1ms per look an hour is 3,600,000 looks, far above the 1000 one rule may use, so in these
  // tests the limits per rule decide and not the budget shared by a count.
  model->ruleCountBudget = std::chrono::hours(1);
  model->ruleMemoryCap = 2 * 1024 * 1024;
  return model;
}

const char* const kTrue = "function check(a){return true}";
// The threshold is in fen: 100000 fen are the 1000 yuan in the name, so 99999 fails and 100000
// passes.
const char* const kAtLeast1000 = "function check(a){return a>=100000}";

class InvestmentVCModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = std::make_shared<shell::testing::CapturingAppender>();
    shell::ZLogger::share().setAppender(capture);
  }
  // The logger is shared by the whole process, so the capture is taken out again and later tests
  // don't write into it.
  void TearDown() override { shell::ZLogger::share().setAppender(nullptr); }
  // Keeps the messages logged at level 2 in the order they came, which lets a test take back() as
  // the latest one.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& e : capture->entries) {
      if (e.level == 2) out.push_back(e.message);
    }
    return out;
  }
  std::shared_ptr<shell::testing::CapturingAppender> capture;
};

// A missing list and an empty list must act alike: -1 before an amount is known, 0 afterwards,
// whichever of the three amounts comes first.
TEST_F(InvestmentVCModelTest, AProductWithoutPromotionsCountsMinusOneUntilAnAmountIsSet) {
  for (int64_t amount : {int64_t{5000000}, ZQRInvestmentVCModel::kNoAmount, ZQRInvestmentVCModel::kInvalidAmount}) {
    SCOPED_TRACE(amount);
    for (auto list : {std::optional<std::vector<ZQRPromotionSimpleModel>>(),
                      std::optional<std::vector<ZQRPromotionSimpleModel>>(std::vector<ZQRPromotionSimpleModel>{})}) {
      auto model = modelWith(list);
      EXPECT_EQ(model->avaliablePromotionCount(), -1);
      // The first amount counts even when it is 0.
      model->setProjectFeeAmount(amount);
      EXPECT_EQ(model->avaliablePromotionCount(), 0);
    }
  }
}

TEST_F(InvestmentVCModelTest, CountsFollowTheRules) {
  struct Case {
    const char* name;
    std::vector<ZQRPromotionSimpleModel> promotions;
    int64_t amount;
    int64_t count;
    // Tells a skipped rule from a failed one, which the count alone can't: a pre-selected
    // promotion adds no run, while a throwing rule adds a run but no count.
    int64_t rulesRun;
  } cases[] = {
      {"no amount counts every promotion and runs nothing",
       {promotion("A", "throw 1"), promotion("B", kTrue, 1), promotion("C", std::nullopt)}, 0, 3, 0},
      {"an invalid amount counts none", {promotion("A", kTrue)}, -1, 0, 0},
      {"pre-selected promotions are skipped", {promotion("A", kTrue, 1), promotion("B", kTrue, 1)}, 100000, 0, 0},
      {"a promotion without a script ends the count",
       {promotion("A", kTrue), promotion("B", std::nullopt), promotion("C", kTrue)}, 100000, 1, 1},
      {"an empty script is no script", {promotion("A", kTrue), promotion("B", ""), promotion("C", kTrue)}, 100000, 1, 1},
      {"the amount reaches check in fen", {promotion("A", kAtLeast1000), promotion("B", kAtLeast1000)}, 99999, 0, 2},
      {"a later rule without check uses the earlier one", {promotion("A", kTrue), promotion("B", "var x = 1;")},
       100000, 2, 2},
      {"a throwing rule is not usable and the count goes on", {promotion("A", "throw 1"), promotion("B", kTrue)},
       100000, 1, 2},
      {"a runaway rule is not usable", {promotion("A", "function check(a){while(true){}}"), promotion("B", kTrue)},
       100000, 1, 2},
      {"a greedy rule is not usable",
       {promotion("A", "var s='x'; while(true){s=s+s;}"), promotion("B", kTrue)}, 100000, 1, 2},
  };
  // Rules of one count run in list order in one context. With A accepting, B without a script and
  // C accepting, A gives count 1 and run 1, B ends the count and C isn't reached. With B as "var x
  // = 1;" A's check is still defined, so B passes by it and both numbers are 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = modelWith(c.promotions);
    // Before an amount is set the count is the size of the list, whatever the scripts or the
    // pre-selection say.
    EXPECT_EQ(model->avaliablePromotionCount(), static_cast<int64_t>(c.promotions.size()));
    model->setProjectFeeAmount(c.amount);
    EXPECT_EQ(model->avaliablePromotionCount(), c.count);
    EXPECT_EQ(model->rulesRun(), c.rulesRun);
  }
}

TEST_F(InvestmentVCModelTest, TheSameAmountTwiceRunsTheRulesOnce) {
  auto model = modelWith(std::vector{promotion("A", kAtLeast1000)});
  model->setProjectFeeAmount(100000);
  model->setProjectFeeAmount(100000);
  EXPECT_EQ(model->rulesRun(), 1);
  // A changed amount runs the rule again, and 99999 is one fen below the threshold, so the count
  // falls to 0 while the runs go to 2.
  model->setProjectFeeAmount(99999);
  EXPECT_EQ(model->avaliablePromotionCount(), 0);
  EXPECT_EQ(model->rulesRun(), 2);
}

TEST_F(InvestmentVCModelTest, EachCountStartsFromAFreshContext) {
  // The second count must not see the global the first one left.
  auto model = modelWith(std::vector{
      promotion("A", "var runs = (typeof runs === 'undefined') ? 1 : runs + 1; function check(a){return runs === 1}")});
  model->setProjectFeeAmount(100000);
  EXPECT_EQ(model->avaliablePromotionCount(), 1);
  // The amount has to differ, or the rules wouldn't run again. In a context kept from the first
  // count, runs would become 2, check would return false and the count would be 0.
  model->setProjectFeeAmount(200000);
  EXPECT_EQ(model->avaliablePromotionCount(), 1);
}

TEST_F(InvestmentVCModelTest, ManyRunawayRulesShareOneBudgetPerCount) {
  std::vector<ZQRPromotionSimpleModel> rules;
  for (int i = 0; i < 50; ++i) rules.push_back(promotion("R" + std::to_string(i), "function check(a){while(true){}}"));
  auto model = modelWith(rules);
  // On the stepping clock the budget is spent by work done, not by waiting.
  model->ruleTimeLimit = 10ms;
  // Two rules use up 10ms each and leave 5ms for a third, so at most 3 of the 50 rules start;
  // without the shared budget they would take 500ms.
  model->ruleCountBudget = 25ms;
  model->setProjectFeeAmount(100000);
  EXPECT_EQ(model->avaliablePromotionCount(), 0);
  EXPECT_LE(model->rulesRun(), 3);
  const auto lines = warnings();
  ASSERT_FALSE(lines.empty());
  // Up to three warnings for stopped rules and one for the spent budget, which has to come last.
  EXPECT_LE(lines.size(), 4u);
  EXPECT_NE(lines.back().find("budget"), std::string::npos) << lines.back();
}

// P7 throws and is reported; P8 returns 0, which makes it unusable but is an ordinary answer, so
// it adds no second line.
TEST_F(InvestmentVCModelTest, AFailedRuleLogsOneWarningWithItsIdAndKindButNotTheScript) {
  auto model = modelWith(std::vector{promotion("P7", "function check(a){throw 'secret-script-text'}"),
                                     promotion("P8", "function check(a){return 0}")});
  model->setProjectFeeAmount(100000);
  const auto lines = warnings();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("P7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("exception"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("secret-script-text"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace qf::buy
