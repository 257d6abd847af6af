/*
 * Maps one page of offers: the base's paging entries, then the rows.
 */
#include "features/holdings/net/ZQRTransferListModel.h"

namespace qf::holdings {

void ZQRTransferListModel::describe(model::ZQRModelMap& map) {
  model::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
