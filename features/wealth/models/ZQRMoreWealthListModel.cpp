/*
 * Adds the product list to the fields the paging base maps.
 */
#include "features/wealth/models/ZQRMoreWealthListModel.h"

namespace qf::wealth {

void ZQRMoreWealthListModel::describe(model::ZQRModelMap& map) {
  ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::wealth
