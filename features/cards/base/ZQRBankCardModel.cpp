#include "features/cards/base/ZQRBankCardModel.h"

namespace qf::cards {

void ZQRBankCardModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("lastNo", lastNo);
  map.field("bankCardNoMask", bankCardNoMask);
  map.field("mobile", mobile);
  // Listed under its JSON key: the card's dictionary (the wallet's preselected
  // card, the saved user) must read back into a card with its id.
  map.field("id", bankCardId);
  map.field("bankImage", bankImage);
  map.field("bankName", bankName);
  map.field("singleLimit", singleLimit);
  map.field("payCardId", payCardId);
}

}  // namespace qf::cards
