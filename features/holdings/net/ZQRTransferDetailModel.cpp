/*
 * Maps a transfer offer in full in one pass: base entries, then codes, terms and amounts, and last
 * the nested contract list.
 */
#include "features/holdings/net/ZQRTransferDetailModel.h"

namespace qf::holdings {

void ZQRTransferDetailModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("displayCode", displayCode);
  map.field("venderCode", venderCode);
  map.field("projectCode", projectCode);
  map.field("transferCode", transferCode);
  map.field("name", name);
  map.field("yield", yield);
  map.field("leftDays", leftDays);
  // The principal is corpusMoney here and originalMoney in the list's model; both carry the second
  // name initMoney.
  map.field("corpusMoney", corpusMoney, "initMoney");
  map.field("proceeds", proceeds);
  map.field("projectExpected", projectExpected);
  map.field("transMoney", transMoney);
  map.field("transAgainCond", transAgainCond);
  map.field("leftTransferDate", leftTransferDate);
  map.field("riskBank", riskBank);
  map.models("contactList", contactList);
}

}  // namespace qf::holdings
