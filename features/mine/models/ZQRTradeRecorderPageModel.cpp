/*
 * Describes one page of orders: optional counters, a lastPage flag that starts false, and the
 * nested ZQRTradeRecorderDataListModel elements of dataList.
 */
#include "features/mine/models/ZQRTradeRecorderPageModel.h"

namespace qf::mine {

void ZQRTradeRecorderPageModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.field("lastPage", lastPage);
  map.models("dataList", dataList);
}

}  // namespace qf::mine
