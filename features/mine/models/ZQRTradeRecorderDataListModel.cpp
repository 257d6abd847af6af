/*
 * Describes an order under the same six keys as ZQRTradeRecorderDataList, but with an integer
 * amount and a time read through date().
 */
#include "features/mine/models/ZQRTradeRecorderDataListModel.h"

namespace qf::mine {

void ZQRTradeRecorderDataListModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("projectName", projectName);
  map.field("orderFeeAmount", orderFeeAmount);
  map.date("orderTime", orderTime);
  map.field("orderStatus", orderStatus);
  map.field("orderShowStatus", orderShowStatus);
}

}  // namespace qf::mine
