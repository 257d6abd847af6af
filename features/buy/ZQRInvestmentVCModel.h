#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/script/RuleContext.h"

namespace qf::buy {

// The buy page's coupon state: the product of buy step one, how many of its
// promotions the last amount may use (each promotion's rule script decides),
// and the coupon chosen on the page.
class ZQRInvestmentVCModel {
 public:
  // Marks of `projectFeeAmount` besides fen.
  static constexpr int64_t kNoAmount = 0;
  static constexpr int64_t kInvalidAmount = -1;

  static std::shared_ptr<ZQRInvestmentVCModel> initWithProBuyPageModel(
      std::shared_ptr<wealth::ZQRProjectDetailModel> product);
  explicit ZQRInvestmentVCModel(std::shared_ptr<wealth::ZQRProjectDetailModel> product);

  const std::shared_ptr<wealth::ZQRProjectDetailModel>& proBuyPageModel() const { return proBuyPageModel_; }
  const std::vector<ZQRPromotionSimpleModel>& promotions() const { return promotions_; }
  // None until an amount was set, so that the first one always counts.
  const std::optional<int64_t>& projectFeeAmount() const { return projectFeeAmount_; }
  // Usable promotions for `projectFeeAmount`; -1 while the product offers none
  // and no amount was set.
  int64_t avaliablePromotionCount() const { return avaliablePromotionCount_; }

  // Recounts only when the amount differs from the stored one.
  void setProjectFeeAmount(int64_t amount);
  // Counts for fen, kNoAmount or kInvalidAmount.
  void calculateAvaliablePromCount(int64_t amount);

  const std::optional<std::string>& selectedPromotionID() const { return selectedPromotionID_; }
  void setSelectedPromotionID(std::optional<std::string> id) { selectedPromotionID_ = std::move(id); }

  // Limits of the rule sandbox each count runs in; a whole count, however
  // many rules it has, takes at most `ruleCountBudget`.
  std::chrono::milliseconds ruleTimeLimit = platform::script::RuleContext::kDefaultTimeLimit;
  std::chrono::milliseconds ruleCountBudget = platform::script::RuleContext::kDefaultCountBudget;
  size_t ruleMemoryCap = platform::script::RuleContext::kDefaultMemoryCap;
  // The rule heap's clock in its script host (none: the steady clock).
  platform::script::HostClock ruleClock = defaultRuleClock();
  // The clock each new model's rules start with: a client that counts them
  // by work done (the demo's) shows the same count on any machine.
  static void setDefaultRuleClock(platform::script::HostClock clock);
  static platform::script::HostClock defaultRuleClock();
  // Rule scripts evaluated so far.
  int64_t rulesRun() const { return rulesRun_; }

 private:
  std::shared_ptr<wealth::ZQRProjectDetailModel> proBuyPageModel_;
  std::vector<ZQRPromotionSimpleModel> promotions_;
  std::optional<int64_t> projectFeeAmount_;
  int64_t avaliablePromotionCount_ = -1;
  std::optional<std::string> selectedPromotionID_;
  int64_t rulesRun_ = 0;
};

}  // namespace qf::buy
