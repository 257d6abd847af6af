#include "features/mine/ZQRInvestorPage.h"

namespace qf::mine {

void ZQRInvestorPage::describe(network::ZQRModelMap& map) {
  network::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::mine
