/*
 * Maps name and money to keys of the same names, after the base class's mapping.
 */
#include "features/cards/base/ZQRBankCardPromotion.h"

namespace qf::cards {

void ZQRBankCardPromotion::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
  map.field("money", money);
}

}  // namespace qf::cards
