/*
 * Describes one trading record to the model map, with both times going through date(). The two
 * states and isShowDetail are plain integers starting at 0, which is none of the listed display
 * states, so an unset record never equals kAwaitingPayment.
 */
#include "features/mine/models/ZQRTradingRecordModel.h"

namespace qf::mine {

void ZQRTradingRecordModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("projectName", projectName);
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
  map.field("orderShowStatusName", orderShowStatusName);
  map.field("orderShowColor", orderShowColor);
  map.field("annualRate", annualRate);
  map.date("startTime", startTime);
  map.field("orderShowStatus", orderShowStatus);
  map.field("orderFeeAmount", orderFeeAmount);
  map.date("orderTime", orderTime);
  map.field("orderStatus", orderStatus);
  map.field("isShowDetail", isShowDetail);
  map.field("transferCode", transferCode);
}

}  // namespace qf::mine
