#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::holdings {

// Requests of debt transfer: REST GETs under "transfer/", which the request
// core sends with the `sso_tk` cookie. An operation that needs the token and
// finds none sends nothing and fails once with code 1014 on the next
// main-queue turn. Completions run once, on the main queue; a cancelled task
// still ends in one (failed) completion.
class ZQRTransferNetworkClient {
 public:
  ZQRTransferNetworkClient() = delete;

  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;
  using Completion = network::ZQRCompletion;

  // A page of offers: a ZQRTransferListModel. The filters travel as their
  // text (the list passes "null") outside the digest, which covers only the
  // version, page number and page size.
  static Task fetchTransferList(int64_t pageNo, int64_t pageSize, const std::string& startPeriodDays,
                                const std::string& endPeriodDays, const std::string& minPurchaseAmount,
                                const std::string& maxPurchaseAmount, const std::string& sortType, int64_t sortKey,
                                const Presenter& statePresenter, Completion complete);
  // One offer: a ZQRTransferDetailModel. Sends no token.
  static Task fetchTransferDetail(const std::string& transferCode, const Presenter& statePresenter,
                                  Completion complete);
  // The holding offered for transfer: a ZQRAssetForTransferModel, from the
  // path the `transferAssetPath` setting names. With no path configured
  // nothing is sent and the operation fails (code 1), telling the presenter.
  static Task fetchTransferApplicationOrderCode(const std::string& orderCode, const Presenter& statePresenter,
                                                Completion complete);
  // The SMS code of a transfer application: a model::ZQRMinePostModel.
  static Task fetchTransferMessageCodeStatePresenter(const Presenter& statePresenter, Completion complete);
  // The application: a ZQRTransferApplySubmitResultModel. The bid is in fen;
  // the SMS code is hidden like the token wherever the address is logged.
  static Task transferApplySubmit(const std::string& orderCode, int64_t transMoney, const std::string& msgCode,
                                  const std::string& platform, const Presenter& statePresenter, Completion complete);
  // Cancelling an application has no endpoint: it always fails (code 1) on
  // the next main-queue turn, never reports success, and returns no task.
  static void transferApplyCancle(const std::string& orderCode, const std::string& transferCode,
                                  const Presenter& statePresenter, Completion complete);
  // A page of the user's transfer records: a mine::ZQRTradingRecordPageModel.
  static Task fetchTransferRecordList(int64_t projectType, int64_t pageNo, int64_t pageSize,
                                      const Presenter& statePresenter, Completion complete);
};

}  // namespace qf::holdings
