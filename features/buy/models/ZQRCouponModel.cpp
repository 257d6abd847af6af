/*
 * Maps one page of coupons: four paging numbers and, under "dataList", the coupons as a list of
 * nested models.
 */
#include "features/buy/models/ZQRCouponModel.h"

namespace qf::buy {

void ZQRCouponModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.models("dataList", dataList);
}

}  // namespace qf::buy
