/*
 * Maps one holding's name, amount and display code, using the member names as JSON keys.
 */
#include "features/wealth/models/ZQRCurrentDepositProductVoModel.h"

namespace qf::wealth {

void ZQRCurrentDepositProductVoModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("productName", productName);
  map.field("currentAmount", currentAmount);
  map.field("displayCode", displayCode);
}

}  // namespace qf::wealth
