/*
 * Binds the promotion's two fen amounts and three texts to their reply keys, after the base
 * class's mapping.
 */
#include "features/mine/ZQRPromotionInfo.h"

namespace qf::mine {

void ZQRPromotionInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("proceeds", proceeds);
  map.field("expectIncome", expectIncome);
  map.field("promName", promName);
  map.field("prefValue", prefValue);
  map.field("unit", unit);
}

}  // namespace qf::mine
