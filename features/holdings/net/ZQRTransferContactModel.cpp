/*
 * Maps a contract's title and page for the buyer's agreement, after the base model's own entries.
 */
#include "features/holdings/net/ZQRTransferContactModel.h"

namespace qf::holdings {

void ZQRTransferContactModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("contractName", contractName);
  map.field("contractUrl", contractUrl);
}

}  // namespace qf::holdings
