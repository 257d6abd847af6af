#pragma once

#include <optional>
#include <string>

#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRBankCardPromotion.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// The reply of a card binding: whether it was bound, the card, the server's
// message and any promotion granted with it.
class ZQRCardBindModel : public model::ZQRNetworkModel {
 public:
  bool result = false;
  std::optional<ZQRBankCardModel> bank;
  std::string message;
  bool promotion = false;
  // None when the server grants nothing ("" and [] included).
  std::optional<ZQRBankCardPromotion> promotionInfo;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
