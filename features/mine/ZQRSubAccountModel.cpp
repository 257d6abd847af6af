/*
 * Adds six optional integer account fields to those the base model describes, so that a figure
 * left unset differs from zero.
 */
#include "features/mine/ZQRSubAccountModel.h"

namespace qf::mine {

void ZQRSubAccountModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("accountType", accountType);
  map.field("investment", investment);
  map.field("assets", assets);
  map.field("totalIncome", totalIncome);
  map.field("proceeds", proceeds);
  map.field("redemptionProceeds", redemptionProceeds);
}

}  // namespace qf::mine
