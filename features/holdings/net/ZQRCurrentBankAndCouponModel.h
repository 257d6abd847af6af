#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// What the current-deposit purchase starts from: the default card and the promotions.
class ZQRCurrentBankAndCouponModel : public network::ZQRNetworkModel {
 public:
  std::optional<cards::ZQRBankCardModel> defaultBank;
  std::optional<std::vector<buy::ZQRPromotionSimpleModel>> promotions;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
