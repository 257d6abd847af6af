/*
 * Describes a record page, starting from ZQRPageingModel so that the shared paging fields are
 * included.
 */
#include "features/mine/models/ZQRTradingRecordPageModel.h"

namespace qf::mine {

void ZQRTradingRecordPageModel::describe(model::ZQRModelMap& map) {
  model::ZQRPageingModel::describe(map);
  map.beginClass();
  map.field("nextPage", nextPage);
  map.models("dataList", dataList);
}

}  // namespace qf::mine
