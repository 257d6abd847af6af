/*
 * Lists the redemption reply's entries for the model map, base entries before the array.
 */
#include "features/holdings/net/ZQRRedemptionListModel.h"

namespace qf::holdings {

void ZQRRedemptionListModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("redemptions", redemptions);
}

}  // namespace qf::holdings
