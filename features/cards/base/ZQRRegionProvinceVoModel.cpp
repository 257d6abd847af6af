/*
 * Maps a province's name and, under "citys", its list of city models.
 */
#include "features/cards/base/ZQRRegionProvinceVoModel.h"

namespace qf::cards {

void ZQRRegionProvinceVoModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
  map.models("citys", citys);
}

}  // namespace qf::cards
