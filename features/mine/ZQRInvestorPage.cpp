/*
 * Adds the investments under dataList to what the paging base describes.
 */
#include "features/mine/ZQRInvestorPage.h"

namespace qf::mine {

void ZQRInvestorPage::describe(model::ZQRModelMap& map) {
  model::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::mine
