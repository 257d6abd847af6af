#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// The promotion figures of an order's detail.
class ZQRPromotionInfo : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> expectIncome;  // fen
  std::string promName;
  std::string prefValue;
  std::string unit;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
