/*
 * Maps the reply of the transfer zone check, a single yes or no.
 */
#include "features/wealth/models/ZQRWhiteLIstValidateModel.h"

namespace qf::wealth {

void ZQRWhiteLIstValidateModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
}

}  // namespace qf::wealth
