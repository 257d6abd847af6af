#include "features/mine/ZQROrderPage.h"

namespace qf::mine {

void ZQROrderPage::describe(network::ZQRModelMap& map) {
  network::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::mine
