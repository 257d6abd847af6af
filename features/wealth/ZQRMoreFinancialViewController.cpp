#include "features/wealth/ZQRMoreFinancialViewController.h"

#include <any>

#include "platform/runtime/ClassRegistry.h"
#include "shell/routing/UIViewControllerZQRBus.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRMoreFinancialViewController, uikit::ViewController>(
        "ZQRMoreFinancialViewController", "ZQRBaseViewController");

}  // namespace

void ZQRMoreFinancialViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // Routed here ("Wealth/MoreList"), the inputs come as route parameters.
  const auto params = shell::routeParams(sharedController());
  if (auto title = shell::routeText(params, "title")) titleStr_ = *title;
  if (auto it = params.find("wealthType"); it != params.end()) {
    if (auto* n = std::any_cast<int>(&it->second)) wealthType_ = *n;
    if (auto* n = std::any_cast<long long>(&it->second)) wealthType_ = *n;
  }
  configNavTitle(titleStr_);
}

}  // namespace qf::wealth
