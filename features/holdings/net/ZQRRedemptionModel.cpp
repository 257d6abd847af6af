/*
 * Maps one card's share of a redemption: the base model's entries first, then three bank texts and
 * the optional amount.
 */
#include "features/holdings/net/ZQRRedemptionModel.h"

namespace qf::holdings {

void ZQRRedemptionModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("bankName", bankName);
  map.field("bankCardNoMask", bankCardNoMask);
  map.field("bankCode", bankCode);
  map.field("redemptionAmount", redemptionAmount);
}

}  // namespace qf::holdings
