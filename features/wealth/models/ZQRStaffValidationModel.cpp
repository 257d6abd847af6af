/*
 * Maps the reply of the employee check, a single yes or no.
 */
#include "features/wealth/models/ZQRStaffValidationModel.h"

namespace qf::wealth {

void ZQRStaffValidationModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
}

}  // namespace qf::wealth
