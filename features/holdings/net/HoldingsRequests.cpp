#include "features/holdings/net/HoldingsRequests.h"

#include "network/SessionSource.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/RunLoop.h"

namespace qf::holdings::holdings_requests {

using nlohmann::json;

std::optional<std::string> token() {
  std::string value = network::sessionSource().ssoToken();
  if (value.empty()) return std::nullopt;
  return value;
}

json signedPath(const std::string& version, json digestFields, std::vector<json> values) {
  digestFields["version"] = version;
  json elements = json::array({version, network::ZQRNetworkManager::makeAppKey(digestFields).value_or("")});
  for (auto& value : values) elements.push_back(std::move(value));
  return elements;
}

Task failUnsent(const Presenter& statePresenter, network::ZQRCompletion complete,
                std::shared_ptr<network::ZQRNetworkErrorModel> error) {
  if (statePresenter) statePresenter->netWorkStartRequest();
  platform::RunLoop::main().post([statePresenter, complete = std::move(complete), error = std::move(error)] {
    if (statePresenter) statePresenter->netWorkEndRequestReult(false, error);
    if (complete) complete(false, error);
  });
  return nullptr;
}

std::shared_ptr<network::ZQRNetworkErrorModel> noSessionError() {
  return network::ZQRNetworkErrorModel::modelWithCode(1014, std::nullopt, std::nullopt);
}

std::shared_ptr<network::ZQRNetworkErrorModel> notConfiguredError(const std::string& what) {
  network::ZQRError error;
  error.domain = "ZQRHoldingsErrorDomain";
  error.code = 1;
  error.description = what + " has no configured endpoint.";
  return network::ZQRNetworkErrorModel::modelNetworkError(error);
}

}  // namespace qf::holdings::holdings_requests
