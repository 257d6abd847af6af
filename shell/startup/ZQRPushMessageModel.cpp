/*
 * Maps the reply's "result" onto its member, after the base class's own fields.
 */
#include "shell/startup/ZQRPushMessageModel.h"

#include "model/ZQRModelMap.h"

namespace qf::shell {

void ZQRPushMessageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
}

}  // namespace qf::shell
