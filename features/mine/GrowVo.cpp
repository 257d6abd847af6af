/*
 * Binds a growth event's name, date text and value to their JSON keys.
 */
#include "features/mine/GrowVo.h"

namespace qf::mine {

void GrowVo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
  map.field("date", date);
  map.field("growValue", growValue);
}

}  // namespace qf::mine
