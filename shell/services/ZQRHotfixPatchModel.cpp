/*
 * Binds version, characteristic and url to keys of the same names, after the base model's own
 * fields.
 */
#include "shell/services/ZQRHotfixPatchModel.h"

#include "model/ZQRModelMap.h"

namespace qf::shell {

void ZQRHotfixPatchModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("version", version_);
  map.field("characteristic", characteristic);
  map.field("url", url);
}

}  // namespace qf::shell
