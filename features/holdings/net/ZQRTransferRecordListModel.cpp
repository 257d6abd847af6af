/*
 * Maps one page of transfer records: the base's paging entries, then the rows.
 */
#include "features/holdings/net/ZQRTransferRecordListModel.h"

namespace qf::holdings {

void ZQRTransferRecordListModel::describe(model::ZQRModelMap& map) {
  model::ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("dataList", dataList);
}

}  // namespace qf::holdings
