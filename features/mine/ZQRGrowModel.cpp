/*
 * Adds the growList records and totalGrowValue to what the base class describes.
 */
#include "features/mine/ZQRGrowModel.h"

namespace qf::mine {

void ZQRGrowModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("growList", growList);
  map.field("totalGrowValue", totalGrowValue);
}

}  // namespace qf::mine
