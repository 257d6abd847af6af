/*
 * Maps the default card as a single nested model and the promotions as a list of models.
 */
#include "features/holdings/net/ZQRCurrentBankAndCouponModel.h"

namespace qf::holdings {

void ZQRCurrentBankAndCouponModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.model("defaultBank", defaultBank);
  map.models("promotions", promotions);
}

}  // namespace qf::holdings
