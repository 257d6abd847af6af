/*
 * Maps the function entries through nullableModels, so null entries survive a round trip, and the
 * row size as a plain field.
 */
#include "features/home/client/ZQRHomePageMainFunctionsModel.h"

#include "features/home/client/NullableModelList.h"

namespace qf::home {

void ZQRHomePageMainFunctionsModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("perNumber", perNumber);
  nullableModels(map, "funcList", funcList);
}

}  // namespace qf::home
