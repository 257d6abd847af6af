#pragma once

#include <optional>
#include <vector>

#include "features/holdings/net/ZQRRedemptionModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// How a completed redemption was paid out, card by card, in the server's order.
class ZQRRedemptionListModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRRedemptionModel>> redemptions;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
