#include "features/wealth/net/ProductRequests.h"

#include "network/SessionSource.h"
#include "network/ZQRNetworkManager.h"

namespace qf::wealth::product_requests {

using nlohmann::json;

json signedPath(const std::string& version, json digestFields, std::vector<json> values) {
  digestFields["version"] = version;
  json elements = json::array({version, network::ZQRNetworkManager::makeAppKey(digestFields).value_or("")});
  for (auto& value : values) elements.push_back(std::move(value));
  return elements;
}

Task restPathFormGet(const std::string& path, const json& elements, const json& query,
                     const model::ZQRModelClass& modelClass, const Presenter& statePresenter,
                     network::ZQRCompletion complete) {
  auto url = network::ZQRNetworkManager::makeRestUrl(path, elements);
  if (!url) {
    // Elements a path must not hold: the REST form refuses them the same way
    // and reports its one failure to the presenter and the caller, sending nothing.
    return network::ZQRNetworkClientManager::restGetRequestWithUrl(path, elements, modelClass, statePresenter,
                                                                   std::move(complete));
  }
  return network::ZQRNetworkClientManager::getRequestWithUrl(*url, query, false, modelClass, statePresenter,
                                                             std::move(complete));
}

std::string token() { return network::sessionSource().ssoToken(); }

}  // namespace qf::wealth::product_requests
