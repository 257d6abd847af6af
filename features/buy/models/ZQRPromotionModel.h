#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// A coupon the user holds, as listed for a purchase and as chosen on the buy
// page; the order carries its id as the feature "promotion:<id>".
class ZQRPromotionModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::string> promotionId;
  std::optional<std::string> name;
  // 1: not usable for this purchase; any other value or none: usable.
  std::optional<int64_t> status;
  std::optional<std::string> endTime;
  std::optional<std::string> prefValue;  // without unit
  std::optional<std::string> unit;
  std::optional<std::string> remark;
  // Income in fen the coupon adds to the purchase's expected income.
  std::optional<int64_t> addMoney;
  std::optional<int64_t> minusMoney;
  // Set only on the buy page's own copy of a pre-selected promotion.
  std::optional<int64_t> isSelected;

  bool usable() const { return status != 1; }

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
