/*
 * Binds the user's totals to their JSON keys; the sub-accounts are models themselves, so they go
 * through `models`.
 */
#include "features/mine/MasterAccount.h"

namespace qf::mine {

void MasterAccount::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("assets", assets);
  map.field("proceeds", proceeds);
  map.field("redemptionProceeds", redemptionProceeds);
  map.field("totalProceeds", totalProceeds);
  map.models("subAccount", subAccount);
}

}  // namespace qf::mine
