/*
 * Maps the version check's reply onto its members, after the base class has described its own
 * fields.
 */
#include "shell/startup/ZQRAppVersionCheckModel.h"

#include "model/ZQRModelMap.h"

namespace qf::shell {

void ZQRAppVersionCheckModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("status", status_);
  map.field("content", content_);
  map.field("url", url_);
}

}  // namespace qf::shell
