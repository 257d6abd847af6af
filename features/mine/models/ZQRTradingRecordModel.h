#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One trading record of the user. The row shows the server's own state
// text and colour; the client acts only on kAwaitingPayment.
class ZQRTradingRecordModel : public model::ZQRNetworkModel {
 public:
  // Display states: 1 paid, 2 payment failed, 3 timed out, 4 refunded,
  // 5 paid back, 6 subscribed, 7 subscription failed, 8 redeeming,
  // 9 redeemed, 10 redemption failed, 11 awaiting payment.
  static constexpr int64_t kAwaitingPayment = 11;

  std::string orderCode;
  std::string projectName;
  std::string projectCode;
  std::string venderCode;
  std::string orderShowStatusName;
  // Six hex digits, optionally after "#" or "0X".
  std::string orderShowColor;
  std::string annualRate;
  std::optional<foundation::Date> startTime;
  int64_t orderShowStatus = 0;
  std::optional<int64_t> orderFeeAmount;  // fen
  std::optional<foundation::Date> orderTime;
  int64_t orderStatus = 0;
  int64_t isShowDetail = 0;
  std::string transferCode;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
