#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// One bank's payment limits, in fen as decimal text; empty when the server
// gives none.
class ZQRSingleBankLimitModel : public model::ZQRNetworkModel {
 public:
  std::string bankName;
  std::string bankCode;
  std::string singleLimit;  // per payment
  std::string dayLimit;     // per day

 protected:
  void describe(model::ZQRModelMap& map) override;
};

// The banks whose cards can pay, in the server's order.
class ZQRBankLimitModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRSingleBankLimitModel>> result;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
