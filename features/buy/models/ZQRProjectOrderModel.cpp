/*
 * Maps the order reply: the order code comes from "result", the three times through the map's date
 * reading.
 */
#include "features/buy/models/ZQRProjectOrderModel.h"

namespace qf::buy {

void ZQRProjectOrderModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode, "result");
  map.date("nowTime", nowTime);
  map.date("effectTime", effectTime);
  map.date("confirmTime", confirmTime);
}

}  // namespace qf::buy
