/*
 * Maps a city's name, after the base class's mapping.
 */
#include "features/cards/base/ZQRRegionCityVoModel.h"

namespace qf::cards {

void ZQRRegionCityVoModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
}

}  // namespace qf::cards
