#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The coupon or promotion applied to a fixed-term order.
class ZQRRegularPromotion : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> proceeds;  // fen, earned so far
  std::optional<int64_t> expectIncome;  // fen, expected
  std::string promName;
  std::string prefValue;
  std::string unit;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
