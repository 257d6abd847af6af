#include "features/holdings/net/ZQRTransferContractModel.h"

namespace qf::holdings {

void ZQRTransferContractModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("contracts", contracts);
}

}  // namespace qf::holdings
