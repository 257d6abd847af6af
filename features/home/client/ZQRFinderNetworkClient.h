#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::home {

// The Discover page and the risk questionnaire's requests, sent through the request facade; each
// returns the request handle.
class ZQRFinderNetworkClient {
 public:
  ZQRFinderNetworkClient() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // The Discover page (ZQRFinderPageModel).
  static Task fetchFinderPageWithStatePresenter(const Presenter& statePresenter, network::ZQRCompletion complete);
  // The questionnaire (ZQRRiskQuestionsModel).
  static Task fetchRiskQuestions(const Presenter& statePresenter, network::ZQRCompletion complete);
  // Saves the risk type (ZQRRiskResultCommitModel); `flag` 1 inside a purchase.
  static Task postRiskResult(const std::string& token, int64_t riskResult, int64_t flag,
                             const Presenter& statePresenter, network::ZQRCompletion complete);
};

}  // namespace qf::home
