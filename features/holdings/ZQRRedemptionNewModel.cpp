/*
 * Registers the four fields of a detail row under their own names, after the base model's
 * description has run.
 */
#include "features/holdings/ZQRRedemptionNewModel.h"

namespace qf::holdings {

void ZQRRedemptionNewModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("isBankInfor", isBankInfor);
  map.field("leftStr", leftStr);
  map.field("rigthStr", rigthStr);
  map.field("rightDownStr", rightDownStr);
}

}  // namespace qf::holdings
