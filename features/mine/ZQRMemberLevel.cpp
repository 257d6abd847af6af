/*
 * Reads the reply's "list" array into the typed member levels.
 */
#include "features/mine/ZQRMemberLevel.h"

namespace qf::mine {

void ZQRMemberLevel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("list", list);
}

}  // namespace qf::mine
