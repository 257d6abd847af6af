/*
 * Maps the coupons that fit a purchase, then copies each into one of two lists by usable().
 */
#include "features/buy/models/ZQRPromotionListPageModel.h"

namespace qf::buy {

void ZQRPromotionListPageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.models("allPromotionList", allPromotionList, "dataList");
}

// Clearing first keeps a repeated mapping from doubling entries; without "dataList" both lists end
// empty. Statuses 0, 1 and none give two usable coupons and one not usable.
void ZQRPromotionListPageModel::didMap() {
  avaliablePromotionList.clear();
  disAvaliablePromotionList.clear();
  if (!allPromotionList) return;
  for (const auto& promotion : *allPromotionList) {
    (promotion.usable() ? avaliablePromotionList : disAvaliablePromotionList).push_back(promotion);
  }
}

}  // namespace qf::buy
