#include "features/mine/ZQRMemberInfo.h"

namespace qf::mine {

void ZQRMemberInfo::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("memberValue", memberValue);
  map.field("memberLevel", memberLevel);
  map.field("createTime", createTime);
}

}  // namespace qf::mine
