/*
 * Holds a fixed-term detail page as one reply with two parts. The page owns both by value, and
 * either may be absent, so a reader has to check each one before using it.
 */
#pragma once

#include <memory>
#include <optional>

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectRepaymentPlanModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// A fixed-term product page: the product and its repayment plan.
class ZQRProjectDetailPageModel : public model::ZQRNetworkModel {
 public:
  std::optional<ZQRProjectDetailModel> projectVo;
  std::optional<ZQRProjectRepaymentPlanModel> projectRepaymentPlan;

  static std::shared_ptr<ZQRProjectDetailPageModel> modelByTest();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
