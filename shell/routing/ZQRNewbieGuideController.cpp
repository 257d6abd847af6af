#include "shell/routing/ZQRNewbieGuideController.h"

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "shell/routing/UIViewControllerZQRBus.h"

namespace qf::shell {
namespace {

[[maybe_unused]] const bool registeredZQRNewbieGuideController =
    platform::ClassRegistry::shared().registerType<ZQRNewbieGuideController, uikit::ViewController>(
        "ZQRNewbieGuideController", "ZQRBaseViewController");

}  // namespace

void ZQRNewbieGuideController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The guide's picture fills the page behind its content at whatever size
  // the page takes (under the bar, on any screen): it follows the view's edges.
  auto background = std::make_shared<uikit::ImageView>(view()->bounds(), uikit::Image::named(kBackgroundImage));
  view()->insertSubview(background, 0);
  background->pinEdges(view());
  if (auto title = routeText(routeParams(sharedController()), "title")) configNavTitle(*title);
}

}  // namespace qf::shell
