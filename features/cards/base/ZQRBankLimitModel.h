#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// One bank's payment limits, in fen as decimal text; empty when the server
// gives none.
class ZQRSingleBankLimitModel : public network::ZQRNetworkModel {
 public:
  std::string bankName;
  std::string bankCode;
  std::string singleLimit;  // per payment
  std::string dayLimit;     // per day

 protected:
  void describe(network::ZQRModelMap& map) override;
};

// The banks whose cards can pay, in the server's order.
class ZQRBankLimitModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRSingleBankLimitModel>> result;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
