/*
 * Maps the transfer offer to JSON after the base class's entries: plain values go through field(),
 * the nested fee rule through model() and the contract list through models().
 */
#include "features/holdings/net/ZQRAssetForTransferModel.h"

namespace qf::holdings {

void ZQRAssetForTransferModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("orderCode", orderCode);
  map.field("yield", yield);
  map.field("leftDays", leftDays);
  map.field("orderFeeAmount", orderFeeAmount);
  map.field("proceeds", proceeds);
  map.model("feeInfo", feeInfo);
  map.field("minMoney", minMoney);
  map.field("maxMoney", maxMoney);
  map.models("contracts", contracts);
}

}  // namespace qf::holdings
