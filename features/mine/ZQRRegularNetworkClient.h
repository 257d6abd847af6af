#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::mine {

// The fixed-term holdings requests: REST GETs signed over their own
// parameters. Asked without a token, an operation sends nothing and fails
// once with code 1014 on the next main-queue turn, telling the presenter.
// Completions run once, on the main queue.
class ZQRRegularNetworkClient {
 public:
  ZQRRegularNetworkClient() = delete;

  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // A page of orders: a ZQRRegularModel. orderType 1 held, 2 processing,
  // 3 completed.
  static Task fetchRegularList(const std::optional<std::string>& token, int64_t projectType, int64_t orderType,
                               int64_t pageNo, int64_t pageSize, const Presenter& statePresenter,
                               network::ZQRCompletion complete);
  // An order's detail: a ZQRRegularDetailModel.
  static Task fetchRegularDetail(const std::optional<std::string>& token, const std::string& orderCode,
                                 const Presenter& statePresenter, network::ZQRCompletion complete);
  // A transfer's contracts: a holdings::ZQRTransferContractModel. Its path
  // lies under "transfer/", so it carries the session cookie.
  static Task fetchTransferContracts(const std::optional<std::string>& token, const std::string& transferCode,
                                     const Presenter& statePresenter, network::ZQRCompletion complete);
};

}  // namespace qf::mine
