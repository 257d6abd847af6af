/*
 * Maps the contract list of a transferred holding, after the base model's own entries.
 */
#include "features/holdings/net/ZQRTransferContractModel.h"

namespace qf::holdings {

void ZQRTransferContractModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("contracts", contracts);
}

}  // namespace qf::holdings
