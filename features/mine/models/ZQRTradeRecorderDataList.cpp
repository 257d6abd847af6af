/*
 * Describes an order whose amount and time are both text, so the time goes through field() and not
 * through date().
 */
#include "features/mine/models/ZQRTradeRecorderDataList.h"

namespace qf::mine {

void ZQRTradeRecorderDataList::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("projectName", projectName);
  map.field("orderFeeAmount", orderFeeAmount);
  map.field("orderTime", orderTime);
  map.field("orderStatus", orderStatus);
  map.field("orderShowStatus", orderShowStatus);
}

}  // namespace qf::mine
