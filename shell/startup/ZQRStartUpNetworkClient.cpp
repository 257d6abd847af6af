/*
 * Requests the start page from the server and has the reply read as a banner item for the
 * completion handler.
 */
#include "shell/startup/ZQRStartUpNetworkClient.h"

#include "features/home/client/ZQRBannerItemModel.h"

namespace qf::shell {

std::shared_ptr<network::ZQRNetworkTask> ZQRStartUpNetworkClient::fetchStartPage(network::ZQRCompletion complete) {
  nlohmann::json parameters = {{"version", "v3"}};
  // If no key can be made, an empty string takes its place and the request still goes out.
  nlohmann::json elements = {"v3", network::ZQRNetworkManager::makeAppKey(parameters).value_or("")};
  return network::ZQRNetworkManager::restGetRequestWithUrl(
      "api/app/startPage/", elements, model::ZQRModelClass::of<home::ZQRBannerItemModel>("ZQRBannerItemModel"),
      std::move(complete));
}

}  // namespace qf::shell
