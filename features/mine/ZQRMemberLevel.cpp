#include "features/mine/ZQRMemberLevel.h"

namespace qf::mine {

void ZQRMemberLevel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("list", list);
}

}  // namespace qf::mine
