/*
 * Maps one coupon offered for a purchase. Its fields are optional: a status without a value
 * compares unequal to 1, so usable() gives true.
 */
#include "features/buy/models/ZQRPromotionModel.h"

namespace qf::buy {

void ZQRPromotionModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("promotionId", promotionId);
  map.field("name", name);
  map.field("status", status);
  map.field("endTime", endTime);
  map.field("prefValue", prefValue);
  map.field("unit", unit);
  map.field("remark", remark);
  map.field("addMoney", addMoney);
  map.field("minusMoney", minusMoney);
  map.field("isSelected", isSelected);
}

}  // namespace qf::buy
