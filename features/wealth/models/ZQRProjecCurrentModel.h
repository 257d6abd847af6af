#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/wealth/models/ZQRCurrentCompareYieldInfo.h"
#include "features/wealth/models/ZQRCurrentannualRates.h"
#include "features/wealth/models/ZQRProjecBaseVoModel.h"
#include "foundation/DateText.h"

namespace qf::wealth {

// A current-deposit product: a stepped rate that grows with the holding
// period, a daily benchmark trend and, when it has one, a yield comparison.
class ZQRProjecCurrentModel : public ZQRProjecBaseVoModel {
 public:
  std::optional<foundation::Date> startTime;
  std::optional<foundation::Date> nowTime;  // server time of the reply
  std::optional<foundation::Date> endTime;
  std::optional<int64_t> maxPurchaseAmount;
  std::string riskRankDesc;
  std::string minAnnualRate;
  std::string maxAnnualRate;
  std::string min10kIncome;
  std::string max10kIncome;
  std::optional<int64_t> stepAmount;
  std::optional<int64_t> bearingBase;
  std::string minLast7AnnualRate;
  std::string maxLast7AnnualRate;
  // Rate steps in holding-day order; absent when the reply has none.
  std::optional<std::vector<ZQRCurrentannualRates>> annualRates;
  // Benchmark trend, one point per day, oldest first.
  std::optional<std::vector<ZQRCurrentannualRates>> baseAnnualRates;
  // Bounds of the trend chart's rate axis.
  std::string minYBaseAnnualRates;
  std::string maxYBaseAnnualRates;
  std::optional<std::vector<buy::ZQRProjectContracts>> projectContracts;
  std::string deduceExplain;
  std::optional<int64_t> safeCardType;
  std::optional<ZQRCurrentCompareYieldInfo> compareYield;
  std::optional<std::vector<buy::ZQRPromotionSimpleModel>> promotions;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
