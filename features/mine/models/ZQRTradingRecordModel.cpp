#include "features/mine/models/ZQRTradingRecordModel.h"

namespace qf::mine {

void ZQRTradingRecordModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("projectName", projectName);
  map.field("orderShowStatus", orderShowStatus);
  map.field("orderFeeAmount", orderFeeAmount);
  map.date("orderTime", orderTime);
}

}  // namespace qf::mine
