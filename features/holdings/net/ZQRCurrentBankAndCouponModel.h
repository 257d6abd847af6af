#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// What the current-deposit purchase starts from: the default card and the promotions.
class ZQRCurrentBankAndCouponModel : public model::ZQRNetworkModel {
 public:
  std::optional<cards::ZQRBankCardModel> defaultBank;
  std::optional<std::vector<buy::ZQRPromotionSimpleModel>> promotions;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
