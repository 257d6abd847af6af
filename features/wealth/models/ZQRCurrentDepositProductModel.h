#pragma once

#include <optional>
#include <vector>

#include "features/wealth/models/ZQRCurrentDepositProductVoModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// The user's current-deposit holdings.
class ZQRCurrentDepositProductModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRCurrentDepositProductVoModel>> currentDepositProduct;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
