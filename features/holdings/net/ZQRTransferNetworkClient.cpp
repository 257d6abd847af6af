/*
 * Builds the GET requests of debt transfer and hands them to the shared request manager. An
 * operation that sends signs its path elements, names the model class for the reply, and passes on
 * the presenter and completion. Those acting for the signed-in user read the token first and end
 * through hr::failUnsent when there is none, so the completion is handed on along either path. The
 * class keeps no state between calls.
 */
#include "features/holdings/net/ZQRTransferNetworkClient.h"

#include "features/holdings/net/HoldingsRequests.h"
#include "features/holdings/net/ZQRAssetForTransferModel.h"
#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"
#include "features/holdings/net/ZQRTransferDetailModel.h"
#include "features/holdings/net/ZQRTransferListModel.h"
#include "features/mine/models/ZQRTradingRecordPageModel.h"
#include "model/ZQRMinePostModel.h"
#include "platform/settings/AppSettings.h"

namespace qf::holdings {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
using nlohmann::json;
namespace hr = holdings_requests;

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::fetchTransferList(
    int64_t pageNo, int64_t pageSize, const std::string& startPeriodDays, const std::string& endPeriodDays,
    const std::string& minPurchaseAmount, const std::string& maxPurchaseAmount, const std::string& sortType,
    int64_t sortKey, const Presenter& statePresenter, Completion complete) {
  // The braces hold the digest's named values, the list after them the path elements in order. The
  // filters and sort values stand only in the second, so changing a filter alters the path but not
  // the digest. The elements carry no names, so their order must be kept.
  json elements = hr::signedPath("v1", {{"pageNo", pageNo}, {"pageSize", pageSize}},
                                 {pageNo, pageSize, startPeriodDays, endPeriodDays, minPurchaseAmount,
                                  maxPurchaseAmount, sortType, sortKey});
  return ZQRNetworkClientManager::restGetRequestWithUrl("transfer/list/", elements,
                                                        ZQRModelClass::of<ZQRTransferListModel>(), statePresenter,
                                                        std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::fetchTransferDetail(
    const std::string& transferCode, const Presenter& statePresenter, Completion complete) {
  // There is no session check here, so an offer can be requested without signing in.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "transfer/detail/", hr::signedPath("v1", {{"transferCode", transferCode}}, {transferCode}),
      ZQRModelClass::of<ZQRTransferDetailModel>(), statePresenter, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::fetchTransferApplicationOrderCode(
    const std::string& orderCode, const Presenter& statePresenter, Completion complete) {
  // The backend has no fixed path for this query; a deployment names one.
  const std::string path = platform::AppSettings::shared().transferAssetPath;
  // The path is checked before the token: with neither present, the caller gets the not-configured
  // error, not the missing-session one.
  if (path.empty()) {
    return hr::failUnsent(statePresenter, std::move(complete), hr::notConfiguredError("The transfer asset query"));
  }
  // One local copy of the token feeds both the digest and the path, so the two cannot differ
  // within a request.
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      path, hr::signedPath("v1", {{"token", *token}, {"orderCode", orderCode}}, {*token, orderCode}),
      ZQRModelClass::of<ZQRAssetForTransferModel>(), statePresenter, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::fetchTransferMessageCodeStatePresenter(
    const Presenter& statePresenter, Completion complete) {
  // The token is the only value sent, with no order code. The SMS code is first joined to an order
  // in transferApplySubmit.
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "transfer/check/", hr::signedPath("v1", {{"token", *token}}, {*token}),
      ZQRModelClass::of<model::ZQRMinePostModel>(), statePresenter, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::transferApplySubmit(
    const std::string& orderCode, int64_t transMoney, const std::string& msgCode, const std::string& platform,
    const Presenter& statePresenter, Completion complete) {
  // This check must stay ahead of the digest, because dereferencing an empty optional is undefined
  // behaviour.
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // All five values appear twice, by name in the digest and by position in the path, so a value
  // added to one belongs in the other too. The bid stays an integer in fen: 100.00 yuan is passed
  // as 10000.
  json digest{{"token", *token}, {"orderCode", orderCode}, {"transMoney", transMoney}, {"msgCode", msgCode},
              {"platform", platform}};
  // The server takes the SMS code as a path element; logs must not show it.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "transfer/apply/", hr::signedPath("v1", digest, {*token, orderCode, transMoney, msgCode, platform}),
      ZQRModelClass::of<ZQRTransferApplySubmitResultModel>(), statePresenter, std::move(complete), {msgCode});
}

// The two codes are unnamed because nothing reads them. The task failUnsent returns is dropped, so
// the outcome reaches the caller through the presenter and completion alone.
void ZQRTransferNetworkClient::transferApplyCancle(const std::string& /*orderCode*/,
                                                   const std::string& /*transferCode*/,
                                                   const Presenter& statePresenter, Completion complete) {
  hr::failUnsent(statePresenter, std::move(complete), hr::notConfiguredError("Cancelling a transfer application"));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRTransferNetworkClient::fetchTransferRecordList(
    int64_t projectType, int64_t pageNo, int64_t pageSize, const Presenter& statePresenter, Completion complete) {
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // Unlike in fetchTransferList, every path element after the version is also in the digest,
  // projectType included.
  json digest{{"token", *token}, {"projectType", projectType}, {"pageNo", pageNo}, {"pageSize", pageSize}};
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "transfer/records/", hr::signedPath("v1", digest, {*token, projectType, pageNo, pageSize}),
      ZQRModelClass::of<mine::ZQRTradingRecordPageModel>(), statePresenter, std::move(complete));
}

}  // namespace qf::holdings
