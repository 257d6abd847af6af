/*
 * Maps one product section; its products go through nullableModels, so a null product keeps its
 * position and the other indexes do not shift.
 */
#include "features/home/client/ZQRHomePageSingleClassModel.h"

#include "features/home/client/NullableModelList.h"

namespace qf::home {

void ZQRHomePageSingleClassModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("classType", classType);
  map.field("className", className);
  map.field("hint", hint);
  map.field("totalCount", totalCount);
  nullableModels(map, "productList", productList);
}

}  // namespace qf::home
