#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "features/wealth/models/ZQRHadCouponModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The preview of an experience-money order.
class ZQRExperienceOrderModel : public model::ZQRNetworkModel {
 public:
  std::string projectCode;
  std::string venderCode;
  std::string name;
  std::string annualRate;
  std::optional<double> period;  // as the server sends it
  std::optional<int64_t> expectEarn;  // fen
  std::string endDate;
  std::optional<ZQRHadCouponModel> coupon;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
