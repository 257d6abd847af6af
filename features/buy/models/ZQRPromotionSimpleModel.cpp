/*
 * Maps an offered promotion; when isSelected has no value, preselected() gives false.
 */
#include "features/buy/models/ZQRPromotionSimpleModel.h"

namespace qf::buy {

void ZQRPromotionSimpleModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("promotionId", promotionId);
  map.field("js", js);
  map.field("isSelected", isSelected);
}

}  // namespace qf::buy
