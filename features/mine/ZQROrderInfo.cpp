/*
 * Binds an order's reply keys to its members, with the base class's keys mapped before this
 * class's own. Plain values go through field, while the nested promotion, transfer, product and
 * team objects go through model and bring their own mappings.
 */
#include "features/mine/ZQROrderInfo.h"

namespace qf::mine {

void ZQROrderInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("orderStatus", orderStatus);
  map.field("orderShowStatus", orderShowStatus);
  map.field("orderShowStatusName", orderShowStatusName);
  map.field("orderShowColor", orderShowColor);
  map.field("orderFeeAmount", orderFeeAmount);
  map.field("proceeds", proceeds);
  map.field("totalProceeds", totalProceeds);
  map.field("expectIncome", expectIncome);
  map.field("raiseIncome", raiseIncome);
  map.field("orderTime", orderTime);
  map.model("promotionInfo", promotionInfo);
  map.model("transInfo", transInfo);
  map.model("orderProjectInfo", orderProjectInfo);
  map.model("team", team);
}

}  // namespace qf::mine
