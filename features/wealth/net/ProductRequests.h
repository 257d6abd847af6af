#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"

namespace qf::wealth {

// Pieces the product clients share.
namespace product_requests {

using Presenter = network::ZQRNetworkClientManager::Presenter;
using Task = std::shared_ptr<network::ZQRNetworkTask>;

// REST path elements: the version, the digest over `digestFields` plus the
// version, then `values` in order. The digest's fields need not be the
// values sent.
nlohmann::json signedPath(const std::string& version, nlohmann::json digestFields, std::vector<nlohmann::json> values);

// A GET of `path` followed by `elements`, with `query` as its query; the
// facade signs the query.
Task restPathFormGet(const std::string& path, const nlohmann::json& elements, const nlohmann::json& query,
                     const model::ZQRModelClass& modelClass, const Presenter& statePresenter,
                     network::ZQRCompletion complete);

// The logged-in user's token.
std::string token();

}  // namespace product_requests

}  // namespace qf::wealth
