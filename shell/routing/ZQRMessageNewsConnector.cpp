#include "shell/routing/ZQRMessageNewsConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

constexpr ZQConnectorRoute kRoutes[] = {
    {"MessageNews/Detail", 1, "ZQRNewsDetailViewController"},
};

[[maybe_unused]] const bool registered = [] {
  ZQBusMediator::shared().registerConnector(ZQRMessageNewsConnector::shared());
  return true;
}();

}  // namespace

std::shared_ptr<ZQRMessageNewsConnector> ZQRMessageNewsConnector::shared() {
  static const auto connector = std::make_shared<ZQRMessageNewsConnector>();
  return connector;
}

std::vector<std::pair<std::string, long long>> ZQRMessageNewsConnector::supportURLs() const {
  return connectorPatterns(kRoutes);
}

std::shared_ptr<uikit::Responder> ZQRMessageNewsConnector::createViewControllerWithAccelerator(long long accelerator) {
  return connectorPage(kRoutes, accelerator);
}

}  // namespace qf::shell
