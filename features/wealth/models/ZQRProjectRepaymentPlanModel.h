#pragma once

#include <cstdint>
#include <optional>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The repayment plan of a fixed-term product; amounts in fen.
class ZQRProjectRepaymentPlanModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> financedAmount;
  std::optional<int64_t> income;
  std::optional<foundation::Date> dateOfExpiry;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
