/*
 * Maps the list of provinces, each a model itself, after the base mapping.
 */
#include "features/cards/base/ZQRRegionModel.h"

namespace qf::cards {

void ZQRRegionModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("provinces", provinces);
}

}  // namespace qf::cards
