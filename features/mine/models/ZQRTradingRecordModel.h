#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// One trading record of the user.
class ZQRTradingRecordModel : public network::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::string projectName;
  int64_t orderShowStatus = 0;  // 8 redeeming, 9 redeemed, 10 redemption failed
  std::optional<int64_t> orderFeeAmount;  // fen
  std::optional<network::Date> orderTime;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
