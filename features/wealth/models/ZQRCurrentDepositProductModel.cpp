/*
 * Maps the list of holdings as nested models, after the base model's own fields.
 */
#include "features/wealth/models/ZQRCurrentDepositProductModel.h"

namespace qf::wealth {

void ZQRCurrentDepositProductModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("currentDepositProduct", currentDepositProduct);
}

}  // namespace qf::wealth
