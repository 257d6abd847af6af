#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// One coupon of the user's coupon list.
class ZQRSingleCouponModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> couponId;  // JSON key "id"
  std::optional<std::string> name;
  std::optional<int64_t> type;
  // The history list reads 2 as used and 3 as expired.
  std::optional<int64_t> status;
  std::optional<std::string> endTime;
  std::optional<std::string> prefValue;  // without unit
  std::optional<std::string> unit;
  std::optional<std::string> remark;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
