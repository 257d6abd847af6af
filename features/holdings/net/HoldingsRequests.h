#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"
#include "network/SessionRequests.h"
#include "network/ZQRNetworkErrorModel.h"

namespace qf::holdings::holdings_requests {

using Presenter = network::ZQRNetworkClientManager::Presenter;
using Task = std::shared_ptr<network::ZQRNetworkTask>;

// The session helpers every feature client shares.
using network::session_requests::failUnsent;
using network::session_requests::noSessionError;
using network::session_requests::signedPath;
// The logged-in user's token, read at the time of the call; none without one.
inline std::optional<std::string> token() { return network::session_requests::sessionToken(); }

// The failure of an operation that has no configured endpoint (code 1).
std::shared_ptr<network::ZQRNetworkErrorModel> notConfiguredError(const std::string& what);

}  // namespace qf::holdings::holdings_requests
