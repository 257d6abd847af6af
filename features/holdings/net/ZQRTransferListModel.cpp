#include "features/holdings/net/ZQRTransferListModel.h"

namespace qf::holdings {

void ZQRTransferListModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
