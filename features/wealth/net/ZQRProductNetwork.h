#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::wealth {

// The client of the product tab and its lists. Each call sends one request
// through the facade, which tells the presenter (when there is one) first
// and then the completion, once, on the main queue.
class ZQRProductNetwork {
 public:
  ZQRProductNetwork() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // Whether the user may see the transfer zone (ZQRWhiteLIstValidateModel);
  // the server knows the user by the request's session header.
  static Task fetchWealthProjectwhiteListValidateStatePresenter(const Presenter& statePresenter,
                                                                network::ZQRCompletion complete);
  // The wealth list's sections (ZQRWealthListModel).
  static Task fetchWealthProjectStatePresenter(const Presenter& statePresenter, network::ZQRCompletion complete);
  // A page of the more-products list of one kind (ZQRMoreWealthListModel):
  // "1" activity, "2" fixed term, "3" current deposit. No properties are
  // sent as an empty value.
  static Task fetchMoreWealthProductType(const std::string& productType, int64_t pageSize, int64_t pageNo,
                                         const std::optional<std::string>& projectProperties,
                                         const Presenter& statePresenter, network::ZQRCompletion complete);
};

}  // namespace qf::wealth
