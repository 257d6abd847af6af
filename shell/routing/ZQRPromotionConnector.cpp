#include "shell/routing/ZQRPromotionConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

constexpr ZQConnectorRoute kRoutes[] = {
    {"Promotion/Coupon", 1, "ZQRCouponViewController"},
    {"Promotion/Experience", 2, "ZQRExperienceViewController"},
    {"Promotion/Experience/Detail", 3, "ZQRExperienceDetailViewController"},
};

[[maybe_unused]] const bool registered = [] {
  ZQBusMediator::shared().registerConnector(ZQRPromotionConnector::shared());
  return true;
}();

}  // namespace

std::shared_ptr<ZQRPromotionConnector> ZQRPromotionConnector::shared() {
  static const auto connector = std::make_shared<ZQRPromotionConnector>();
  return connector;
}

std::vector<std::pair<std::string, long long>> ZQRPromotionConnector::supportURLs() const {
  return connectorPatterns(kRoutes);
}

std::shared_ptr<uikit::Responder> ZQRPromotionConnector::createViewControllerWithAccelerator(long long accelerator) {
  return connectorPage(kRoutes, accelerator);
}

}  // namespace qf::shell
