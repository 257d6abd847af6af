#include "features/mine/models/ZQRTradeRecorderPageModel.h"

namespace qf::mine {

void ZQRTradeRecorderPageModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.field("lastPage", lastPage);
  map.models("dataList", dataList);
}

}  // namespace qf::mine
