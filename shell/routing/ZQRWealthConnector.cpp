#include "shell/routing/ZQRWealthConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

constexpr ZQConnectorRoute kRoutes[] = {
    {"Wealth/MoreList", 1, "ZQRMoreFinancialViewController"},
};

[[maybe_unused]] const bool registered = [] {
  ZQBusMediator::shared().registerConnector(ZQRWealthConnector::shared());
  return true;
}();

}  // namespace

std::shared_ptr<ZQRWealthConnector> ZQRWealthConnector::shared() {
  static const auto connector = std::make_shared<ZQRWealthConnector>();
  return connector;
}

std::vector<std::pair<std::string, long long>> ZQRWealthConnector::supportURLs() const {
  return connectorPatterns(kRoutes);
}

std::shared_ptr<uikit::Responder> ZQRWealthConnector::createViewControllerWithAccelerator(long long accelerator) {
  return connectorPage(kRoutes, accelerator);
}

}  // namespace qf::shell
