#pragma once

#include <optional>
#include <vector>

#include "features/holdings/net/ZQRRedemptionModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// How a completed redemption was paid out, card by card, in the server's order.
class ZQRRedemptionListModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRRedemptionModel>> redemptions;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
