/*
 * Maps three reply keys onto the member summary, after the base model has mapped its own.
 */
#include "features/mine/ZQRMemberInfo.h"

namespace qf::mine {

void ZQRMemberInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("memberValue", memberValue);
  map.field("memberLevel", memberLevel);
  map.field("createTime", createTime);
}

}  // namespace qf::mine
