/*
 * Adds the paging counters to the model map as a class of their own, after the base model's
 * fields.
 */
#include "network/ZQRPageingModel.h"

namespace qf::network {

void ZQRPageingModel::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("totalCount", totalCount);
  map.field("totalPageCount", totalPageCount);
  map.field("pageSize", pageSize);
  map.field("currentPageNo", currentPageNo);
  map.field("lastPage", lastPage);
}

}  // namespace qf::network
