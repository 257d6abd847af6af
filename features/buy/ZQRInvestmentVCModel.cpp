/*
 * Works out how many of a product's coupons an amount may use, by running the rule script each one
 * carries. The constructor copies the promotions out of the product; setProjectFeeAmount then
 * stores each new amount and has calculateAvaliablePromCount replace the count. The two marks,
 * kInvalidAmount and kNoAmount, are answered without running a script. The default rule clock is
 * shared by the whole process and read when a model is made, so setting it later leaves existing
 * models as they were.
 */
#include "features/buy/ZQRInvestmentVCModel.h"

#include "platform/settings/AppSettings.h"
#include "shell/services/ZLogger.h"

namespace qf::buy {

namespace {
constexpr int64_t kWarn = 2;

// Main thread, as the buy page.
platform::script::HostClock& ruleClockDefault() {
  static platform::script::HostClock clock;
  return clock;
}
}  // namespace

void ZQRInvestmentVCModel::setDefaultRuleClock(platform::script::HostClock clock) { ruleClockDefault() = clock; }

platform::script::HostClock ZQRInvestmentVCModel::defaultRuleClock() { return ruleClockDefault(); }

std::shared_ptr<ZQRInvestmentVCModel> ZQRInvestmentVCModel::initWithProBuyPageModel(
    std::shared_ptr<wealth::ZQRProjectDetailModel> product) {
  return std::make_shared<ZQRInvestmentVCModel>(std::move(product));
}

ZQRInvestmentVCModel::ZQRInvestmentVCModel(std::shared_ptr<wealth::ZQRProjectDetailModel> product)
    : proBuyPageModel_(std::move(product)) {
  // A product without a promotion list leaves promotions_ empty, which gives -1; with three
  // promotions the count starts at 3 before a rule has run.
  if (proBuyPageModel_ && proBuyPageModel_->promotions) promotions_ = *proBuyPageModel_->promotions;
  avaliablePromotionCount_ = promotions_.empty() ? -1 : static_cast<int64_t>(promotions_.size());
}

void ZQRInvestmentVCModel::setProjectFeeAmount(int64_t amount) {
  if (projectFeeAmount_ == amount) return;
  projectFeeAmount_ = amount;
  calculateAvaliablePromCount(amount);
}

void ZQRInvestmentVCModel::calculateAvaliablePromCount(int64_t amount) {
  if (amount == kInvalidAmount) {
    avaliablePromotionCount_ = 0;
    return;
  }
  if (amount == kNoAmount) {
    avaliablePromotionCount_ = static_cast<int64_t>(promotions_.size());
    return;
  }
  int64_t count = 0;
  // One heap for the whole count: a rule may rely on the `check` an earlier
  // rule of the same count defined.
  std::optional<platform::script::RuleContext> context;
  // Preselected promotions are passed over, but the first other one without a script ends the
  // count: pass, no script, pass gives 1.
  for (const auto& promotion : promotions_) {
    if (promotion.preselected()) continue;
    if (!promotion.js || promotion.js->empty()) break;
    // Built on the first script met, so a count without scripts starts no sandbox.
    if (!context) {
      context.emplace(ruleTimeLimit, ruleMemoryCap, ruleCountBudget, platform::script::RuleContext::kDefaultTextCap,
                      platform::script::RuleContext::kDefaultListCap, ruleClock,
                      platform::AppSettings::shared().scriptHostGrace,
                      platform::AppSettings::shared().scriptHostStart);
    }
    if (context->budgetSpent()) {
      // Rules left unrun count as not usable; one line says why.
      shell::ZLogger::share().log(kWarn, "coupon rules: time budget spent, rules from " +
                                             promotion.promotionId.value_or("") + " on not run");
      break;
    }
    ++rulesRun_;
    const auto outcome = context->evaluateRule(*promotion.js, amount);
    using platform::script::RuleOutcome;
    // kNotUsable is a rule's ordinary refusal and stays out of the log; other failures are logged,
    // and the loop goes on.
    if (outcome == RuleOutcome::kPass) {
      ++count;
    } else if (outcome != RuleOutcome::kNotUsable) {
      // The script itself is never logged: it is the server's text.
      shell::ZLogger::share().log(kWarn, "coupon rule " + promotion.promotionId.value_or("") +
                                             " not usable: " + platform::script::outcomeName(outcome));
    }
  }
  avaliablePromotionCount_ = count;
}

}  // namespace qf::buy
