#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorModel.h"

namespace qf::holdings::holdings_requests {

using Presenter = network::ZQRNetworkClientManager::Presenter;
using Task = std::shared_ptr<network::ZQRNetworkTask>;

// The logged-in user's token, read at the time of the call; none without one.
std::optional<std::string> token();

// REST path elements: the version, `makeAppKey` over `digestFields` plus the
// version, then `values` in order. The digest's fields need not be the values
// sent.
nlohmann::json signedPath(const std::string& version, nlohmann::json digestFields, std::vector<nlohmann::json> values);

// For a request that is not sent: the presenter (if any) hears of the start
// now, and of the end with `error` on the next main-queue turn, just before
// the one completion. Returns no task.
Task failUnsent(const Presenter& statePresenter, network::ZQRCompletion complete,
                std::shared_ptr<network::ZQRNetworkErrorModel> error);

// The failure of an operation that needs the session token and has none
// (code 1014 with its fixed text).
std::shared_ptr<network::ZQRNetworkErrorModel> noSessionError();

// The failure of an operation that has no configured endpoint (code 1).
std::shared_ptr<network::ZQRNetworkErrorModel> notConfiguredError(const std::string& what);

}  // namespace qf::holdings::holdings_requests
