#include "shell/startup/ZQRPushMessageModel.h"

#include "network/ZQRModelMap.h"

namespace qf::shell {

void ZQRPushMessageModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
}

}  // namespace qf::shell
