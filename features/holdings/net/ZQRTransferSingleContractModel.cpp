/*
 * Maps one contract of a transferred holding, its title and page, after the base model's own
 * entries.
 */
#include "features/holdings/net/ZQRTransferSingleContractModel.h"

namespace qf::holdings {

void ZQRTransferSingleContractModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("contractName", contractName);
  map.field("contractUrl", contractUrl);
}

}  // namespace qf::holdings
