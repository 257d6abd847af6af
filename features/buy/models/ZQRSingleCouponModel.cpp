/*
 * Maps one entry of the coupon list. The number under "id" goes to couponId; the other seven keys
 * match their members' names.
 */
#include "features/buy/models/ZQRSingleCouponModel.h"

namespace qf::buy {

void ZQRSingleCouponModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("couponId", couponId, "id");
  map.field("name", name);
  map.field("type", type);
  map.field("status", status);
  map.field("endTime", endTime);
  map.field("prefValue", prefValue);
  map.field("unit", unit);
  map.field("remark", remark);
}

}  // namespace qf::buy
