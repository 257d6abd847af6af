#pragma once

#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One row of the redemption detail: a caption and its value, and for a
// payout row the card under the value.
class ZQRRedemptionNewModel : public model::ZQRNetworkModel {
 public:
  bool isBankInfor = false;
  std::string leftStr;
  std::string rigthStr;
  std::optional<std::string> rightDownStr;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
