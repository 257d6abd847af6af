/*
 * Starts the signed GET requests for the order list, an order's detail and a transfer's contracts.
 * Each method first requires a session token and otherwise reports through failUnsent without
 * contacting the server. With a token it builds a signed path, names the class the reply is
 * decoded into, and hands presenter and completion to the shared client, whose task it returns.
 */
#include "features/mine/ZQRRegularNetworkClient.h"

#include "features/holdings/net/HoldingsRequests.h"
#include "features/holdings/net/ZQRTransferContractModel.h"
#include "features/mine/ZQRRegularDetailModel.h"
#include "features/mine/ZQRRegularModel.h"

namespace qf::mine {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
namespace hr = holdings::holdings_requests;

ZQRRegularNetworkClient::Task ZQRRegularNetworkClient::fetchRegularList(const std::optional<std::string>& token,
                                                                        int64_t projectType, int64_t orderType,
                                                                        int64_t pageNo, int64_t pageSize,
                                                                        const Presenter& statePresenter,
                                                                        network::ZQRCompletion complete) {
  // The optional is tested before its text, and both "no token" and "empty token" count as no
  // session. Returning here also means complete is moved once on either path.
  if (!token || token->empty()) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // The same five values are passed twice, by key in the digest and by position in the list given
  // to signedPath. A parameter added or changed in one has to be matched in the other.
  nlohmann::json digest{{"token", *token}, {"projectType", projectType}, {"orderType", orderType},
                        {"pageNo", pageNo}, {"pageSize", pageSize}};
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/myProjectPage/", hr::signedPath("v1", digest, {*token, projectType, orderType, pageNo, pageSize}),
      ZQRModelClass::of<ZQRRegularModel>(), statePresenter, std::move(complete));
}

ZQRRegularNetworkClient::Task ZQRRegularNetworkClient::fetchRegularDetail(const std::optional<std::string>& token,
                                                                          const std::string& orderCode,
                                                                          const Presenter& statePresenter,
                                                                          network::ZQRCompletion complete) {
  if (!token || token->empty()) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // Token and order code likewise appear in both the keyed digest and the positional list, in the
  // same order.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/financialPage/", hr::signedPath("v1", {{"token", *token}, {"orderCode", orderCode}}, {*token, orderCode}),
      ZQRModelClass::of<ZQRRegularDetailModel>(), statePresenter, std::move(complete));
}

ZQRRegularNetworkClient::Task ZQRRegularNetworkClient::fetchTransferContracts(
    const std::optional<std::string>& token, const std::string& transferCode, const Presenter& statePresenter,
    network::ZQRCompletion complete) {
  if (!token || token->empty()) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // This path has no "api/app/" prefix, unlike the other two, and the reply class comes from the
  // holdings module.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "transfer/contract/info/",
      hr::signedPath("v1", {{"token", *token}, {"transferCode", transferCode}}, {*token, transferCode}),
      ZQRModelClass::of<holdings::ZQRTransferContractModel>(), statePresenter, std::move(complete));
}

}  // namespace qf::mine
