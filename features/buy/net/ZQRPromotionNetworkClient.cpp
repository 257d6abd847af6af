/*
 * Builds the five promotion requests. Each method passes its parameters to signedPath, by name and
 * again as bare values, and hands the resulting elements to restGetRequestWithUrl with the
 * endpoint, the model class for the reply, the presenter and the completion. The task that comes
 * back goes straight to the caller, and no state is kept between calls.
 */
#include "features/buy/net/ZQRPromotionNetworkClient.h"

#include "features/buy/models/ZQRCouponModel.h"
#include "features/buy/models/ZQRPromotionListPageModel.h"
#include "features/wealth/models/ZQRExperienceDetailModel.h"
#include "features/wealth/models/ZQRExperienceModel.h"
#include "features/wealth/models/ZQRExperienceOrderModel.h"
#include "features/wealth/net/ProductRequests.h"

namespace qf::buy {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
using wealth::product_requests::signedPath;

namespace {
// Shared by all five requests, so a change here moves every one of them to another version.
constexpr const char* kVersion = "v1";
}  // namespace

ZQRPromotionNetworkClient::Task ZQRPromotionNetworkClient::fetchUserPromotionList(const std::string& displayCode,
                                                                                 int64_t projectFeeAmount,
                                                                                 const Presenter& statePresenter,
                                                                                 network::ZQRCompletion complete) {
  // Read once into a local, so that the named and the bare list carry the same token. The other
  // methods that send a token get it from their caller.
  const std::string token = wealth::product_requests::token();
  auto elements =
      signedPath(kVersion, {{"token", token}, {"displayCode", displayCode}, {"projectFeeAmount", projectFeeAmount}},
                 {token, displayCode, projectFeeAmount});
  // The model class must be the one the caller's completion expects, since it is chosen here and
  // not by the caller.
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "promotion/coupon/benefitlist/", elements,
      ZQRModelClass::of<ZQRPromotionListPageModel>("ZQRPromotionListPageModel"), statePresenter, std::move(complete));
}

// The caller picks the list through `url`; the parameters and the reply's model are the same
// whichever list it names.
ZQRPromotionNetworkClient::Task ZQRPromotionNetworkClient::fetchCouponWithURL(const std::string& url,
                                                                             const std::string& token, int64_t pageNo,
                                                                             int64_t pageSize,
                                                                             const Presenter& statePresenter,
                                                                             network::ZQRCompletion complete) {
  // The bare values follow the order of the named ones: page 2 with 20 per page gives {token, 2,
  // 20}. A new parameter has to be added to both lists, at the same position.
  auto elements = signedPath(kVersion, {{"token", token}, {"pageNo", pageNo}, {"pageSize", pageSize}},
                             {token, pageNo, pageSize});
  return ZQRNetworkClientManager::restGetRequestWithUrl(url, elements, ZQRModelClass::of<ZQRCouponModel>("ZQRCouponModel"),
                                                        statePresenter, std::move(complete));
}

ZQRPromotionNetworkClient::Task ZQRPromotionNetworkClient::fetchExperienceInfo(const std::string& token,
                                                                              const Presenter& statePresenter,
                                                                              network::ZQRCompletion complete) {
  auto elements = signedPath(kVersion, {{"token", token}}, {token});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "promotion/taste/profit/", elements, ZQRModelClass::of<wealth::ZQRExperienceModel>("ZQRExperienceModel"),
      statePresenter, std::move(complete));
}

ZQRPromotionNetworkClient::Task ZQRPromotionNetworkClient::fetchExperienceProjectCode(const std::string& projectCode,
                                                                                     const std::string& venderCode,
                                                                                     const Presenter& statePresenter,
                                                                                     network::ZQRCompletion complete) {
  // No token is sent, so the request itself doesn't say which user is asking.
  auto elements = signedPath(kVersion, {{"projectCode", projectCode}, {"venderCode", venderCode}},
                             {projectCode, venderCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "promotion/taste/project/", elements,
      ZQRModelClass::of<wealth::ZQRExperienceDetailModel>("ZQRExperienceDetailModel"), statePresenter,
      std::move(complete));
}

// Unlike the other four requests, which fetch data, this GET places an order, so it must not be
// used to refresh a page. Each call sends a request of its own.
ZQRPromotionNetworkClient::Task ZQRPromotionNetworkClient::fetchExperienceOrderWithToken(
    const std::string& token, const std::string& projectCode, const std::string& venderCode,
    const Presenter& statePresenter, network::ZQRCompletion complete) {
  auto elements =
      signedPath(kVersion, {{"token", token}, {"projectCode", projectCode}, {"venderCode", venderCode}},
                 {token, projectCode, venderCode});
  return ZQRNetworkClientManager::restGetRequestWithUrl(
      "promotion/taste/order/", elements,
      ZQRModelClass::of<wealth::ZQRExperienceOrderModel>("ZQRExperienceOrderModel"), statePresenter,
      std::move(complete));
}

}  // namespace qf::buy
