#include "features/holdings/net/ZQRTransferListModel.h"

namespace qf::holdings {

void ZQRTransferListModel::describe(network::ZQRModelMap& map) {
  network::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
