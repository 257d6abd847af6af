/*
 * Describes one transfer offer to the model map, base entries first; the numbers are optional, so
 * a missing one can be told from zero.
 */
#include "features/holdings/net/ZQRSingleTransferModel.h"

namespace qf::holdings {

void ZQRSingleTransferModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("transferCode", transferCode);
  map.field("name", name);
  map.field("yield", yield);
  map.field("leftDays", leftDays);
  map.field("transCond", transCond);
  map.field("transMoney", transMoney);
  map.field("quorUserId", quorUserId);
  // Unlike its neighbours, the principal is registered with a second name, initMoney.
  map.field("originalMoney", originalMoney, "initMoney");
  map.field("proceeds", proceeds);
  map.field("leftTransferDate", leftTransferDate);
}

}  // namespace qf::holdings
