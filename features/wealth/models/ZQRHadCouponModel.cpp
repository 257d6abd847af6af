/*
 * Maps the coupon's key, name and amount, following the base model's fields.
 */
#include "features/wealth/models/ZQRHadCouponModel.h"

namespace qf::wealth {

void ZQRHadCouponModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("promotionKey", promotionKey);
  map.field("name", name);
  map.field("prefMoney", prefMoney);
}

}  // namespace qf::wealth
