#pragma once

#include <cstdint>
#include <optional>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// The repayment plan of a fixed-term product; amounts in fen.
class ZQRProjectRepaymentPlanModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> financedAmount;
  std::optional<int64_t> income;
  std::optional<network::Date> dateOfExpiry;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
