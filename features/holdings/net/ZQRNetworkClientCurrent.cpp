/*
 * Builds and sends the requests of the current-deposit feature. Calls tied to a user first read
 * the session token and, without one, hand the completion to failUnsent() and stop; the two
 * catalogue calls at the end need no token. Reads go through the client manager as GET requests
 * with ordered path elements and a presenter, while the SMS code and the redemption are POST
 * requests with named parameters and no presenter. Each request names the model class for its
 * reply.
 */
#include "features/holdings/net/ZQRNetworkClientCurrent.h"

#include "features/holdings/net/HoldingsRequests.h"
#include "features/holdings/net/ZQRCurrentArrModel.h"
#include "features/holdings/net/ZQRCurrentBankAndCouponModel.h"
#include "features/holdings/net/ZQRMessageResultModel.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "features/wealth/models/ZQRCurrentDepositProductModel.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "session/ZQRUserSafeNet.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::holdings {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
using network::ZQRNetworkManager;
using nlohmann::json;
namespace hr = holdings_requests;

std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fectchRedeemDetailPageWithStatePresent(
    const Presenter& statePresenter, const std::string& displayCode, Completion complete) {
  // The token is read once and the copy serves both the digest and the path, so the two agree even
  // if the session changes meanwhile.
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // The server checks this digest against "v1" although the path says "v4".
  json digest{{"version", "v1"}, {"token", *token}};
  // The order is version, digest, token, display code. If no digest can be made, an empty string
  // holds its place so that the later elements do not shift.
  json elements = json::array({"v4", ZQRNetworkManager::makeAppKey(digest).value_or(""), *token, displayCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/currentFinancialPage/", elements,
                                                        ZQRModelClass::of<ZQRcurrentDepositDetailModel>(),
                                                        statePresenter, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fetchCurrentDepositProductWithstatePresenter(
    const Presenter& statePresenter, Completion complete) {
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/currentFinancial/list/", hr::signedPath("v4", {{"token", *token}}, {*token}),
      ZQRModelClass::of<wealth::ZQRCurrentDepositProductModel>(), statePresenter, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fetchProjectCurrentDefaultBankAndCoupon(
    const std::string& displayCode, const Presenter& statePresenter, Completion complete) {
  auto token = hr::token();
  if (!token) return hr::failUnsent(statePresenter, std::move(complete), hr::noSessionError());
  // The named pairs and the list after them carry the same three values. Change both together, and
  // keep the list in path order.
  json elements =
      hr::signedPath("v1", {{"token", *token}, {"busiType", "1"}, {"displayCode", displayCode}}, {*token, "1", displayCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl("apiadapter/buy/currentBook/", elements,
                                                        ZQRModelClass::of<ZQRCurrentBankAndCouponModel>(),
                                                        statePresenter, std::move(complete));
}

// The token is only tested for presence here and is not passed on; the check itself is left to
// ZQRUserSafeNet, which takes over the completion. The caller gets no task in either case.
void ZQRNetworkClientCurrent::fetchOriginTradePassWord(const std::string& tradePassWord, Completion complete) {
  if (!hr::token()) {
    hr::failUnsent(nullptr, std::move(complete), hr::noSessionError());
    return;
  }
  session::ZQRUserSafeNet::fetchOriginTradePassWord(tradePassWord, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::getMessage(Completion complete) {
  auto token = hr::token();
  if (!token) return hr::failUnsent(nullptr, std::move(complete), hr::noSessionError());
  json parameters{{"version", "v1"},
                  {"token", *token},
                  {"platform", "1"},
                  {"blackBox", shell::ZQR_FMDeviceManager::getDeviceInfoStr()}};
  // The key is computed before it is inserted, so it covers the four parameters above and not
  // itself. Any parameter added after this line would be left out of it. If no key can be made,
  // the field is absent rather than empty.
  if (auto appKey = ZQRNetworkManager::makeAppKey(parameters)) parameters["appKey"] = *appKey;
  return ZQRNetworkManager::postRequestWithUrl("api/order/sendMessageCode/", parameters, false,
                                               ZQRModelClass::of<ZQRMessageResultModel>(), std::move(complete));
}

// The two unnamed parameters are ignored: the origin sent is fixed below, and failures reach the
// caller through the completion alone.
std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fetchCurrentDepositRedeemWithProjectCode(
    const std::string& projectCode, const std::string& venderCode, const foundation::Decimal& redeemAmount,
    const std::string& tradePassWord, const std::string& messageCode, int64_t /*originType*/,
    const Presenter& /*statePresenter*/, Completion complete) {
  auto token = hr::token();
  if (!token) return hr::failUnsent(nullptr, std::move(complete), hr::noSessionError());
  // This test runs before any parameter is built, so a bad amount leads to no request.
  if (redeemAmount.isNaN()) {
    // "NaN" would reach the server as an amount; refuse it here instead.
    network::ZQRError error;
    error.domain = "ZQRHoldingsErrorDomain";
    // Code 2 keeps this apart from notConfiguredError(), which uses code 1 in the same domain. The
    // same number goes into the error model, next to the text for the user.
    error.code = 2;
    error.description = "The redemption amount is not a number.";
    return hr::failUnsent(nullptr, std::move(complete), network::ZQRNetworkErrorModel::modelWithCode(2, "赎回金额有误", error));
  }
  // Unlike in getMessage(), the key is made from the version and token alone, so new request
  // parameters do not alter it. The version appears both here and in the parameters, and the two
  // must match.
  json digest{{"version", "v1"}, {"token", *token}};
  // The password, SMS code and amount are passed on as given; apart from the NaN test, this method
  // does not check them. A key that cannot be made is sent as an empty string, where getMessage()
  // would leave the field out.
  json parameters{{"version", "v1"},
                  {"appKey", ZQRNetworkManager::makeAppKey(digest).value_or("")},
                  {"token", *token},
                  {"platform", "1"},
                  {"blackBox", shell::ZQR_FMDeviceManager::getDeviceInfoStr()},
                  {"accessChannel", "SDK"},
                  {"pwdParamSwitch", session::ZQRUserSafeNet::pwdParamSwitch()},
                  {"projectCode", projectCode},
                  {"venderCode", venderCode},
                  {"redeemAmount", redeemAmount.toString()},
                  {"tradePassWord", tradePassWord},
                  {"messageCode", messageCode},
                  {"origin", 1}};
  return ZQRNetworkManager::postRequestWithUrl("api/order/redeem/", parameters, false,
                                               ZQRModelClass::of<ZQRorderRedeemModel>(), std::move(complete));
}

// Needs no session, so it also works before login. Page number and size stay integers in both the
// named pairs and the path list, and neither is range checked here: a pageNo of 0 is sent as 0.
std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fetchCurrentListPageNo(int64_t pageNo,
                                                                                        int64_t pageSize,
                                                                                        const Presenter& statePresenter,
                                                                                        Completion complete) {
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/selectedCurrentProject/", hr::signedPath("v3", {{"pageNo", pageNo}, {"pageSize", pageSize}}, {pageNo, pageSize}),
      ZQRModelClass::of<ZQRCurrentArrModel>(), statePresenter, std::move(complete));
}

// Also works without a token. The display code is the only value besides the version, and an empty
// one is not refused here.
std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::fetchProjectCurrentDetail(
    const std::string& displayCode, const Presenter& statePresenter, Completion complete) {
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/currentProjectPage/", hr::signedPath("v1", {{"displayCode", displayCode}}, {displayCode}),
      ZQRModelClass::of<wealth::ZQRProjecCurrentModel>(), statePresenter, std::move(complete));
}

}  // namespace qf::holdings
