/*
 * Maps the cancellation reply's one flag, which starts as false.
 */
#include "features/buy/models/ZQRProjectCancelOrderModel.h"

namespace qf::buy {

void ZQRProjectCancelOrderModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
}

}  // namespace qf::buy
