/*
 * Maps a bank's name, code and limits, and the reply whose "result" key holds a list of such
 * banks. Each describe() runs the base mapping first.
 */
#include "features/cards/base/ZQRBankLimitModel.h"

namespace qf::cards {

void ZQRSingleBankLimitModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("bankName", bankName);
  map.field("bankCode", bankCode);
  map.field("singleLimit", singleLimit);
  map.field("dayLimit", dayLimit);
}

void ZQRBankLimitModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("result", result);
}

}  // namespace qf::cards
