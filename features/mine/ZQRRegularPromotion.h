#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// The coupon or promotion applied to a fixed-term order.
class ZQRRegularPromotion : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> proceeds;  // fen, earned so far
  std::optional<int64_t> expectIncome;  // fen, expected
  std::string promName;
  std::string prefValue;
  std::string unit;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
