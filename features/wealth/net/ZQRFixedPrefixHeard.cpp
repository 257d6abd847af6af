/*
 * Builds the requests for fixed-term products, from the lists and the detail page through the two
 * buy steps to ordering, cancelling, payment parameters and the employee check. The page requests
 * carry their values as path elements, with signedPath() putting the version and digest in front
 * except for the champion list. The order, cancel, payment and employee calls pass named
 * parameters instead. Each call names the model class its reply becomes and returns the network
 * task, and no state is kept here between calls.
 */
#include "features/wealth/net/ZQRFixedPrefixHeard.h"

#include "features/buy/models/ZQRProjectBuyModel.h"
#include "features/buy/models/ZQRProjectCancelOrderModel.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectDetailPageModel.h"
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"
#include "features/wealth/models/ZQRProjectPageModel.h"
#include "features/wealth/models/ZQRStaffValidationModel.h"
#include "features/wealth/net/ProductRequests.h"
#include "foundation/ZQRObjectUtil.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::wealth {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
using nlohmann::json;
using namespace product_requests;

namespace {

// Fills `projectType` in both product list requests. In fetchProjectsPageWithPageNo() it enters
// the digest as well as the path, so the two change together.
constexpr int64_t kFixedTerm = 1;
// The list of champion products always asks for this product kind.
constexpr int64_t kChampionProperties = 5;
constexpr int64_t kOrderOriginApp = 1;
// A text, unlike the numeric order origin above, so it enters the JSON as "1" and not as 1.
constexpr const char* kPlatform = "1";

// Asked for anew at each call, so an order and its later cancellation each carry the device string
// of their own moment.
std::string blackBox() { return shell::ZQR_FMDeviceManager::getDeviceInfoStr(); }

}  // namespace

// The digest names its fields, but the path holds bare values, so their order matters: kind, page,
// size. Page 2 with 10 per page gives "v1", the digest, 1, 2, 10. `projectProperties` travels in
// the query and takes no part in the path's digest.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchProjectsPageWithPageNo(int64_t pageNo, int64_t pageSize,
                                                                          const std::string& projectProperties,
                                                                          const Presenter& statePresenter,
                                                                          network::ZQRCompletion complete) {
  auto elements = signedPath("v1", {{"pageNo", pageNo}, {"projectType", kFixedTerm}, {"pageSize", pageSize}},
                             {kFixedTerm, pageNo, pageSize});
  return restPathFormGet("api/app/projectsPage/", elements, {{"projectProperties", projectProperties}},
                         ZQRModelClass::of<ZQRProjectPageModel>("ZQRProjectPageModel"), statePresenter,
                         std::move(complete));
}

// Unlike the plain product list, this path has no version or digest in front; the version and the
// session's token go into the query. The caller's `projectProperties` has no effect, because the
// constant is sent in its place.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchDisplayProjectListWithPageNo(int64_t pageNo, int64_t pageSize,
                                                                                const std::string& /*projectProperties*/,
                                                                                const Presenter& statePresenter,
                                                                                network::ZQRCompletion complete) {
  json query = {{"version", "v1"},
                {"pageNo", pageNo},
                {"projectType", kFixedTerm},
                {"pageSize", pageSize},
                {"projectProperties", kChampionProperties},
                {"token", token()}};
  // The size comes before the page number here, the reverse of fetchProjectsPageWithPageNo(): page
  // 2 with 10 per page gives 1, 10, 2. Both are plain integers, so a swap would still compile and
  // ask for the wrong page.
  return restPathFormGet("api/activity/findChampionDisplayProjectList/", json::array({kFixedTerm, pageSize, pageNo}),
                         query, ZQRModelClass::of<ZQRProjectPageModel>("ZQRProjectPageModel"), statePresenter,
                         std::move(complete));
}

// The path reads "v1", the digest, display code, vendor code. The reply holds the product together
// with its repayment plan, whereas fetchBuyPageDetail() receives the product alone.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchProjectPageDetail(const std::string& displayCode,
                                                                     const std::string& venderCode,
                                                                     const Presenter& statePresenter,
                                                                     network::ZQRCompletion complete) {
  auto elements =
      signedPath("v1", {{"displayCode", displayCode}, {"venderCode", venderCode}}, {displayCode, venderCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/projectPage/", elements, ZQRModelClass::of<ZQRProjectDetailPageModel>("ZQRProjectDetailPageModel"),
      statePresenter, std::move(complete));
}

// The path takes only the values, in the order display code, vendor code, page, size, so the
// spelling of the field names matters to the digest alone. Page 1 is sent without the presenter,
// which leaves the caller to handle that page's outcome in `complete`; later pages use the
// presenter passed in.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchProjectInvestmentsPageWithDisplayCode(
    const std::string& displayCode, const std::string& venderCode, int64_t pageNo, int64_t pageSize,
    const Presenter& statePresenter, network::ZQRCompletion complete) {
  // The server digests the display code under this spelling.
  auto elements = signedPath(
      "v1", {{"DisplayCode", displayCode}, {"venderCode", venderCode}, {"pageNo", pageNo}, {"pageSize", pageSize}},
      {displayCode, venderCode, pageNo, pageSize});
  // The first page of records shows no loading or error state of its own.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/displayProjectInvestments/", elements,
      ZQRModelClass::of<ZQRProjectInvestmentPageModel>("ZQRProjectInvestmentPageModel"),
      pageNo == 1 ? nullptr : statePresenter, std::move(complete));
}

ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchBuyPageDetail(const std::string& displayCode,
                                                                 const std::string& /*venderCode*/,
                                                                 const Presenter& statePresenter,
                                                                 network::ZQRCompletion complete) {
  // Read once and kept, because the token goes into both the digest and the path. Two separate
  // reads could differ if the session changed in between, and the digest would then no longer
  // match the path.
  const std::string tk = token();
  // The token stands before the display code in the path, although the digest fields list them the
  // other way round. The vendor code is left out of both.
  auto elements = signedPath("v2", {{"displayCode", displayCode}, {"token", tk}}, {tk, displayCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/buyPageStep1/", elements, ZQRModelClass::of<ZQRProjectDetailModel>("ZQRProjectDetailModel"),
      statePresenter, std::move(complete));
}

// The amount enters the digest and the path from the same argument, so the two agree. Display code
// F0001 with 100000 gives "v1", the digest, "F0001", 100000. This step puts no token among its
// elements, unlike the first one.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchBuyPageSteptTwoDetail(const std::string& displayCode,
                                                                         int64_t projectFeeAmount,
                                                                         const Presenter& statePresenter,
                                                                         network::ZQRCompletion complete) {
  auto elements = signedPath("v1", {{"displayCode", displayCode}, {"projectFeeAmount", projectFeeAmount}},
                             {displayCode, projectFeeAmount});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/buyPageStep2/", elements, ZQRModelClass::of<buy::ZQRProjectBuyPageModel>("ZQRProjectBuyPageModel"),
      statePresenter, std::move(complete));
}

// Places the order as a POST with named parameters, using the session's token, while cancelling
// and fetching payment parameters take a token from their caller. `orderType` and the amount are
// passed on as given, so the caller has to settle them beforehand.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchOrderBuy(const std::string& projectCode,
                                                            const std::string& venderCode,
                                                            const std::optional<std::string>& feature,
                                                            int64_t projectFeeAmount, int64_t orderType,
                                                            const Presenter& statePresenter,
                                                            network::ZQRCompletion complete) {
  json parameters = {{"version", "v2"},
                     {"token", token()},
                     {"projectCode", projectCode},
                     {"venderCode", venderCode},
                     {"projectFeeAmount", projectFeeAmount},
                     {"orderType", orderType},
                     {"orderOrigin", kOrderOriginApp},
                     {"platform", kPlatform},
                     {"blackBox", blackBox()}};
  // The emptiness check works on an optional JSON value, so the text is wrapped first; an absent
  // feature leaves the wrapper empty.
  std::optional<json> featureValue;
  if (feature) featureValue = *feature;
  // An empty feature leaves the key out of the request altogether and does not send a blank one.
  // Dereferencing `feature` here relies on isEmptyObject() counting an absent value as empty, so
  // keep that if the check is replaced.
  if (!foundation::ZQRObjectUtil::isEmptyObject(featureValue)) parameters["feature"] = *feature;
  return ZQRNetworkClientManager::postRequestWithUrl(
      "api/order/orderBuy", parameters, true, ZQRModelClass::of<buy::ZQRProjectOrderModel>("ZQRProjectOrderModel"),
      statePresenter, std::move(complete));
}

// The `token` parameter hides the token() helper inside this method, so the request carries the
// token the caller chose and not the session's current one. It goes out as a GET, but with the
// same platform and device string as the order itself.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchCancleOrderBuyOrderCode(const std::string& orderCode,
                                                                           const std::string& token,
                                                                           const Presenter& statePresenter,
                                                                           network::ZQRCompletion complete) {
  json parameters = {{"version", "v1"},
                     {"token", token},
                     {"orderCode", orderCode},
                     {"platform", kPlatform},
                     {"blackBox", blackBox()}};
  return ZQRNetworkClientManager::getRequestWithUrl(
      "api/order/cancel/", parameters, true,
      ZQRModelClass::of<buy::ZQRProjectCancelOrderModel>("ZQRProjectCancelOrderModel"), statePresenter,
      std::move(complete));
}

// Takes the code of an existing order and, as in cancelling, the caller's own token. Platform and
// device string are not among its parameters.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchGetPayParamsOrderCode(const std::string& orderCode,
                                                                         const std::string& token,
                                                                         const Presenter& statePresenter,
                                                                         network::ZQRCompletion complete) {
  json parameters = {{"version", "v1"}, {"token", token}, {"orderCode", orderCode}};
  return ZQRNetworkClientManager::getRequestWithUrl("api/order/getPayParams/", parameters, true,
                                                    ZQRModelClass::of<buy::ZQRProjectBuyModel>("ZQRProjectBuyModel"),
                                                    statePresenter, std::move(complete));
}

// The account and password go as POST parameters and not as path elements, next to the caller's
// token. The reply model starts with `result` false, so the answer stays "not an employee" until a
// reply sets it.
ZQRFixedPrefixHeard::Task ZQRFixedPrefixHeard::fetchPostStaffParamsAccount(const std::string& account,
                                                                          const std::string& password,
                                                                          const std::string& token,
                                                                          const Presenter& statePresenter,
                                                                          network::ZQRCompletion complete) {
  json parameters = {{"version", "v1"}, {"token", token}, {"account", account}, {"password", password}};
  return ZQRNetworkClientManager::postRequestWithUrl(
      "api/user/validateInnerEmployee", parameters, true,
      ZQRModelClass::of<ZQRStaffValidationModel>("ZQRStaffValidationModel"), statePresenter, std::move(complete));
}

}  // namespace qf::wealth
