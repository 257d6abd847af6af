#pragma once

#include <optional>

#include "features/buy/models/ZQRPromotionModel.h"

namespace qf::buy {

// Told once, when the coupon selection page closes, which coupon to use
// (none: no coupon).
class ZQRCouponSelectViewControllerDelegate {
 public:
  virtual ~ZQRCouponSelectViewControllerDelegate() = default;
  virtual void popViewControllerWithSelectedCoupon(const std::optional<ZQRPromotionModel>& coupon) = 0;
};

}  // namespace qf::buy
