#pragma once

// What the feature clients share around a request that carries the session:
// the token read at the time of the call, the signed REST path, and the one
// way a request that is not sent still ends (presenter told, one completion).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorModel.h"

namespace qf::network::session_requests {

using Presenter = ZQRNetworkClientManager::Presenter;
using Task = std::shared_ptr<ZQRNetworkTask>;

// The logged-in user's token, read at the time of the call; none without one.
std::optional<std::string> sessionToken();

// REST path elements: the version, `makeAppKey` over `digestFields` plus the
// version, then `values` in order. The digest's fields need not be the values
// sent.
nlohmann::json signedPath(const std::string& version, nlohmann::json digestFields, std::vector<nlohmann::json> values);

// For a request that is not sent: the presenter (if any) hears of the start
// now, and of the end with `error` on the next main-queue turn, just before
// the one completion. Returns no task.
Task failUnsent(const Presenter& statePresenter, ZQRCompletion complete, std::shared_ptr<ZQRNetworkErrorModel> error);

// The failure of an operation that needs the session token and has none
// (code 1014, which the error handler turns into a login offer).
std::shared_ptr<ZQRNetworkErrorModel> noSessionError();

}  // namespace qf::network::session_requests
