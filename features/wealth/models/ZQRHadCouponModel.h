#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The experience coupon that pays an experience order.
class ZQRHadCouponModel : public model::ZQRNetworkModel {
 public:
  // Sent as the order feature "promotion:<key>".
  std::string promotionKey;
  std::string name;
  std::optional<int64_t> prefMoney;  // fen

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
