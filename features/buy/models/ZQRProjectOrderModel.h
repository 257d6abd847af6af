#pragma once

#include <optional>
#include <string>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::buy {

// The reply of order creation.
class ZQRProjectOrderModel : public network::ZQRNetworkModel {
 public:
  std::string orderCode;  // JSON key "result"
  std::optional<network::Date> nowTime;
  std::optional<network::Date> effectTime;
  std::optional<network::Date> confirmTime;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::buy
