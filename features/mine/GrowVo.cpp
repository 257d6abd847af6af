#include "features/mine/GrowVo.h"

namespace qf::mine {

void GrowVo::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
  map.field("date", date);
  map.field("growValue", growValue);
}

}  // namespace qf::mine
