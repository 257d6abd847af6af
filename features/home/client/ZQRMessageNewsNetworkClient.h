#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"

namespace qf::home {

// The news requests of the Discover tab and the news page, sent as REST GETs
// through the request facade; each returns the request handle.
class ZQRMessageNewsNetworkClient {
 public:
  ZQRMessageNewsNetworkClient() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // A page of news of one category (ZQRMessageNewsListPageModel).
  static Task fetchMessageNewsWithColumnId(int64_t columnId, int64_t categoryId, int64_t pageNo, int64_t pageSize,
                                           const Presenter& statePresenter, network::ZQRCompletion complete);
  // One news item (ZQRMessageNewsRecommendModel) by its id as the caller has
  // it: a number, or the digits a notification carried.
  static Task fetchMessageNewsWithId(const nlohmann::json& identifier, const Presenter& statePresenter,
                                     network::ZQRCompletion complete);
};

}  // namespace qf::home
