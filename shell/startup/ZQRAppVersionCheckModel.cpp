#include "shell/startup/ZQRAppVersionCheckModel.h"

#include "network/ZQRModelMap.h"

namespace qf::shell {

void ZQRAppVersionCheckModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("status", status_);
  map.field("content", content_);
  map.field("url", url_);
}

}  // namespace qf::shell
