/*
 * Describes the order list, read from "reserveVos" with ZQRMyOrdersModel as its element.
 */
#include "features/mine/models/ZQRMyOrderData.h"

namespace qf::mine {

void ZQRMyOrderData::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("orders", orders, "reserveVos");
}

}  // namespace qf::mine
