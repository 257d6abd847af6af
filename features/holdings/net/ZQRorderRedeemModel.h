#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of a redemption: "1" accepted, "2" accepted under a security risk.
class ZQRorderRedeemModel : public network::ZQRNetworkModel {
 public:
  std::string result;
  std::optional<network::Date> nowTime;
  std::optional<network::Date> effectTime;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
