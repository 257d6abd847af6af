/*
 * Gathers what a session request needs before it is sent, and ends one that is not sent. The token
 * comes from the installed session source and is not kept here.
 */
#include "network/SessionRequests.h"

#include <utility>

#include "network/SessionSource.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/RunLoop.h"

namespace qf::network::session_requests {

using nlohmann::json;

std::optional<std::string> sessionToken() {
  std::string value = sessionSource().ssoToken();
  if (value.empty()) return std::nullopt;
  return value;
}

json signedPath(const std::string& version, json digestFields, std::vector<json> values) {
  digestFields["version"] = version;
  // Version and digest hold the first two places; a digest that cannot be made becomes an empty
  // text, so the values keep their positions.
  json elements = json::array({version, ZQRNetworkManager::makeAppKey(digestFields).value_or("")});
  for (auto& value : values) elements.push_back(std::move(value));
  return elements;
}

Task failUnsent(const Presenter& statePresenter, ZQRCompletion complete, std::shared_ptr<ZQRNetworkErrorModel> error) {
  if (statePresenter) statePresenter->netWorkStartRequest();
  // Posting keeps the completion from running inside the caller's own call; the captured copies
  // keep presenter and error alive until then.
  platform::RunLoop::main().post([statePresenter, complete = std::move(complete), error = std::move(error)] {
    if (statePresenter) statePresenter->netWorkEndRequestReult(false, error);
    if (complete) complete(false, error);
  });
  return nullptr;
}

std::shared_ptr<ZQRNetworkErrorModel> noSessionError() {
  return ZQRNetworkErrorModel::modelWithCode(1014, std::nullopt, std::nullopt);
}

}  // namespace qf::network::session_requests
