/*
 * Maps an order preview, plain fields first and then the coupon.
 */
#include "features/wealth/models/ZQRExperienceOrderModel.h"

namespace qf::wealth {

void ZQRExperienceOrderModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
  map.field("name", name);
  map.field("annualRate", annualRate);
  map.field("period", period);
  map.field("expectEarn", expectEarn);
  map.field("endDate", endDate);
  // A nested object rather than a plain value, so ZQRHadCouponModel's own describe names its keys.
  map.model("coupon", coupon);
}

}  // namespace qf::wealth
