#include "shell/routing/ZQRMiscConnector.h"

#include "platform/runtime/ClassRegistry.h"
#include "shell/routing/ZQBusMediator.h"
#include "ui/ZQRHelpViewController.h"

namespace qf::shell {
namespace {

constexpr ZQConnectorRoute kRoutes[] = {
    {"HelpView", 1, "ZQRHelpViewController"},
    {"NewbieGuide", 2, "ZQRNewbieGuideController"},
};

[[maybe_unused]] const bool registered = [] {
  // The help popup page lives in the shared UI, which registers no pages.
  platform::ClassRegistry::shared().registerType<ui::ZQRHelpViewController, uikit::ViewController>(
      "ZQRHelpViewController", "ViewController");
  ZQBusMediator::shared().registerConnector(ZQRMiscConnector::shared());
  return true;
}();

}  // namespace

std::shared_ptr<ZQRMiscConnector> ZQRMiscConnector::shared() {
  static const auto connector = std::make_shared<ZQRMiscConnector>();
  return connector;
}

std::vector<std::pair<std::string, long long>> ZQRMiscConnector::supportURLs() const {
  return connectorPatterns(kRoutes);
}

std::shared_ptr<uikit::Responder> ZQRMiscConnector::createViewControllerWithAccelerator(long long accelerator) {
  return connectorPage(kRoutes, accelerator);
}

}  // namespace qf::shell
