#pragma once

#include <memory>

#include "network/ZQRNetworkClientManager.h"

namespace qf::home {

// The Home tab's three requests, sent as REST GETs through the request
// facade; each returns the request handle.
class ZQRHomePageNetworkClient {
 public:
  ZQRHomePageNetworkClient() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // The whole page (ZQRHomePageModel); with the token when logged in.
  static Task fetchHomePageStatePresenter(const Presenter& statePresenter, network::ZQRCompletion complete);
  // The user's figures alone (ZQRHomePageAssetsModel); needs a login.
  static Task fetchHomePageUserAssets(const Presenter& statePresenter, network::ZQRCompletion complete);
  // The safety information (ZQRSaftyInfoModel); no presenter is told.
  static Task fetchSaftyInfoPresenter(const Presenter& statePresenter, network::ZQRCompletion complete);
};

}  // namespace qf::home
