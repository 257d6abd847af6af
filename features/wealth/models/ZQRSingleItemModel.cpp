/*
 * Maps one section of the wealth list, with its products nested as models of their own.
 */
#include "features/wealth/models/ZQRSingleItemModel.h"

namespace qf::wealth {

void ZQRSingleItemModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("classType", classType);
  map.field("className", className);
  map.field("hint", hint);
  map.field("totalCount", totalCount);
  map.models("productList", productList);
}

}  // namespace qf::wealth
