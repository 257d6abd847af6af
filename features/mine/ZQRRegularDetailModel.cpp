/*
 * Binds the order-detail reply to its members, base class first. The order's own codes and amounts
 * are read at the top level, while the product, the promotion and the investor page are nested
 * objects with separate mappings.
 */
#include "features/mine/ZQRRegularDetailModel.h"

namespace qf::mine {

void ZQRRegularDetailModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("orderStatus", orderStatus);
  map.field("orderShowStatus", orderShowStatus);
  map.field("projectStatus", projectStatus);
  map.field("projectShowStatus", projectShowStatus);
  map.field("orderFeeAmount", orderFeeAmount);
  map.field("proceeds", proceeds);
  map.field("totalProceeds", totalProceeds);
  map.field("expectIncome", expectIncome);
  map.field("bankCard", bankCard);
  map.field("period", period);
  map.model("orderProjectInfo", orderProjectInfo);
  map.model("promotionInfo", promotionInfo);
  map.model("page", page);
}

}  // namespace qf::mine
