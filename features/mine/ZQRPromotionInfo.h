#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The promotion figures of an order's detail.
class ZQRPromotionInfo : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> expectIncome;  // fen
  std::string promName;
  std::string prefValue;
  std::string unit;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
