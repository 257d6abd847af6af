/*
 * Maps a contract's title and page address from keys spelled like the members.
 */
#include "features/buy/models/ZQRProjectContracts.h"

namespace qf::buy {

void ZQRProjectContracts::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("contractName", contractName);
  map.field("contractUrl", contractUrl);
}

}  // namespace qf::buy
