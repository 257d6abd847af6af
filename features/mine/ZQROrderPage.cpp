/*
 * Maps the base paging keys, then the orders under dataList.
 */
#include "features/mine/ZQROrderPage.h"

namespace qf::mine {

void ZQROrderPage::describe(model::ZQRModelMap& map) {
  model::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::mine
