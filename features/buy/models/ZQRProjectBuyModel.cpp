/*
 * Maps an order's pay parameters as eight strings. The amount stays decimal text, so no conversion
 * to a floating-point number can change its digits here.
 */
#include "features/buy/models/ZQRProjectBuyModel.h"

namespace qf::buy {

void ZQRProjectBuyModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("tradeList", tradeList);
  map.field("tradeType", tradeType);
  map.field("requestNo", requestNo);
  map.field("totalAmout", totalAmout);
  map.field("outerTradeNoList", outerTradeNoList);
  map.field("sign", sign);
  map.field("signType", signType);
  map.field("allowedBankCards", allowedBankCards);
}

}  // namespace qf::buy
