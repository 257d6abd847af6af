// Gives the network layer its shared UI components and lets the response
// cache forget the previous user's replies on logout; pictures from
// addresses come through the request core's downloads.

#include "app/LaunchHooks.h"
#include "network/ZQRCacheDataManager.h"
#include "network/ZQRImageLoader.h"
#include "platform/ui/ImageLoader.h"
#include "ui/ZQRUiComponents.h"
#include "network/UiComponents.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kNetworkWiring([] {
  LaunchHooks::registerStartupStep(50, "shared components and response cache",
                                   [](const LaunchContext&) -> std::optional<std::string> {
                                     network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
                                     network::ZQRCacheDataManager::observeLogout();
                                     uikit::ImageLoader::setShared(std::make_shared<network::ZQRImageLoader>());
                                     return std::nullopt;
                                   });
});

}  // namespace
}  // namespace qf::app
