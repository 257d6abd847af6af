#include "shell/routing/ZQRMiscConnector.h"

#include "platform/runtime/ClassRegistry.h"
#include "shell/routing/ZQBusMediator.h"
#include "ui/ZQRHelpViewController.h"

namespace qf::shell {
namespace {

[[maybe_unused]] const bool registeredZQRMiscConnector = [] {
  // The help popup page lives in the shared UI, which registers no pages.
  platform::ClassRegistry::shared().registerType<ui::ZQRHelpViewController, uikit::ViewController>(
      "ZQRHelpViewController", "ViewController");
  ZQBusMediator::shared().registerConnector(ZQRMiscConnector::shared());
  return true;
}();

}  // namespace
}  // namespace qf::shell
