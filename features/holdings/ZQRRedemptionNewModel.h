#pragma once

#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// One row of the redemption detail: a caption and its value, and for a
// payout row the card under the value.
class ZQRRedemptionNewModel : public network::ZQRNetworkModel {
 public:
  bool isBankInfor = false;
  std::string leftStr;
  std::string rigthStr;
  std::optional<std::string> rightDownStr;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
