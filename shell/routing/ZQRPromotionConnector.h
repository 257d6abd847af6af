#pragma once

#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::shell {

// Routes of one group; registered with the route table at program load.
class ZQRPromotionConnector : public ZQRTableConnector<ZQRPromotionConnector> {
 public:
  static constexpr ZQConnectorRoute kRoutes[] = {
      {"Promotion/Coupon", 1, "ZQRCouponViewController"},
      {"Promotion/Experience", 2, "ZQRExperienceViewController"},
      {"Promotion/Experience/Detail", 3, "ZQRExperienceDetailViewController"},
  };
};

}  // namespace qf::shell
