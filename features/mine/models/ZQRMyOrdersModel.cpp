/*
 * Describes one reservation order to the model map. The three times go through date() into
 * optional Date members, while both rates stay text.
 */
#include "features/mine/models/ZQRMyOrdersModel.h"

namespace qf::mine {

void ZQRMyOrdersModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("reserveCode", reserveCode);
  map.field("orderCode", orderCode);
  map.field("teamName", teamName);
  map.field("amount", amount);
  map.field("baseRate", baseRate);
  map.field("raiseRate", raiseRate);
  map.date("startTime", startTime);
  map.date("endTime", endTime);
  map.date("nowTime", nowTime);
}

}  // namespace qf::mine
