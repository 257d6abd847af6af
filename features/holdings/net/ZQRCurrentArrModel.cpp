/*
 * Maps one result page to JSON, the paging values as plain fields and the products as a list of
 * models, after the base class's own entries.
 */
#include "features/holdings/net/ZQRCurrentArrModel.h"

namespace qf::holdings {

void ZQRCurrentArrModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("nextPage", nextPage);
  map.field("currentPageNo", currentPageNo);
  map.field("lastPage", lastPage);
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
