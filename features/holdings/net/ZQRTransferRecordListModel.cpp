#include "features/holdings/net/ZQRTransferRecordListModel.h"

namespace qf::holdings {

void ZQRTransferRecordListModel::describe(network::ZQRModelMap& map) {
  network::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
