/*
 * Describes the transfer figures to the model map, the base model's part first and then this
 * class's own fields under the keys the reply uses. Amounts and flags are optional integers, which
 * keeps an unset figure distinct from 0.
 */
#include "features/mine/ZQRTransferInfo.h"

namespace qf::mine {

void ZQRTransferInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("isTransfer", isTransfer);
  map.field("transferFlag", transferFlag);
  map.field("transferCancelFlag", transferCancelFlag);
  map.field("payReturnAmount", payReturnAmount);
  map.field("transAmount", transAmount);
  map.field("transWorth", transWorth);
  map.field("transFee", transFee);
  map.field("transCapital", transCapital);
  map.field("transInterest", transInterest);
  map.field("transCreateTime", transCreateTime);
  map.field("transferEndDay", transferEndDay);
  map.field("transferCountdownDays", transferCountdownDays);
  map.field("transferCode", transferCode);
  map.field("transferDesc", transferDesc);
}

}  // namespace qf::mine
