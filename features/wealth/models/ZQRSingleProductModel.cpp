/*
 * Extends the mapping of ZQRProjectModel, whose describe() runs first, with the row's own keys,
 * and takes the interest year from bearingDays().
 */
#include "features/wealth/models/ZQRSingleProductModel.h"

#include "features/wealth/models/ProductValues.h"

namespace qf::wealth {

void ZQRSingleProductModel::describe(model::ZQRModelMap& map) {
  ZQRProjectModel::describe(map);
  map.beginClass();
  map.field("isMoreBtn", isMoreBtn);
  map.field("isTitle", isTitle);
  map.field("classType", classType);
}

double ZQRSingleProductModel::getBearing() const { return bearingDays(bearingBase); }

}  // namespace qf::wealth
