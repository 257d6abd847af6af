/*
 * Adds the paging properties one level above the base's; a subclass must call this describe()
 * before its own beginClass().
 */
#include "model/ZQRPageingModel.h"

namespace qf::model {

void ZQRPageingModel::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.field("lastPage", lastPage);
}

}  // namespace qf::model
