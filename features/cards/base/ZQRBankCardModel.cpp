#include "features/cards/base/ZQRBankCardModel.h"

namespace qf::cards {

void ZQRBankCardModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("lastNo", lastNo);
  map.field("bankCardNoMask", bankCardNoMask);
  map.field("mobile", mobile);
}

}  // namespace qf::cards
