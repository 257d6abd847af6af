#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// One current-deposit product the user holds.
class ZQRCurrentDepositProductVoModel : public network::ZQRNetworkModel {
 public:
  std::string productName;
  std::optional<int64_t> currentAmount;  // fen
  std::string displayCode;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
