#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The pay parameters of one order, handed on to the wallet framework.
class ZQRProjectBuyModel : public model::ZQRNetworkModel {
 public:
  std::string tradeList;
  std::string tradeType;
  std::string requestNo;
  // Yuan still to pay, as decimal text; the server spells the key so.
  std::string totalAmout;
  std::string outerTradeNoList;
  std::string sign;
  std::string signType;
  std::string allowedBankCards;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
