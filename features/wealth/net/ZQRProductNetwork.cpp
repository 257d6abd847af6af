/*
 * Sends three GET requests for the product lists through the network facade, handing over with
 * each the model class for its reply, the presenter and the completion. Parameters go either into
 * the path elements made by signedPath or, for the product properties, into a separate field.
 * Nothing is kept between calls; the caller gets the facade's task back.
 */
#include "features/wealth/net/ZQRProductNetwork.h"

#include "features/wealth/models/ZQRMoreWealthListModel.h"
#include "features/wealth/models/ZQRWealthListModel.h"
#include "features/wealth/models/ZQRWhiteLIstValidateModel.h"
#include "features/wealth/net/ProductRequests.h"

namespace qf::wealth {

using model::ZQRModelClass;
using network::ZQRNetworkClientManager;
using nlohmann::json;
using namespace product_requests;

ZQRProductNetwork::Task ZQRProductNetwork::fetchWealthProjectwhiteListValidateStatePresenter(
    const Presenter& statePresenter, network::ZQRCompletion complete) {
  // Signed over nothing, which digests to nothing: the request has no query.
  return ZQRNetworkClientManager::getRequestWithUrl(
      "api/user/app/whiteListValidate", json::object(), true,
      ZQRModelClass::of<ZQRWhiteLIstValidateModel>("ZQRWhiteLIstValidateModel"), statePresenter, std::move(complete));
}

ZQRProductNetwork::Task ZQRProductNetwork::fetchWealthProjectStatePresenter(const Presenter& statePresenter,
                                                                           network::ZQRCompletion complete) {
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/projectsPage/", signedPath("v4", json::object(), {}),
                                                        ZQRModelClass::of<ZQRWealthListModel>("ZQRWealthListModel"),
                                                        statePresenter, std::move(complete));
}

// pageSize comes before pageNo here, while the paged calls of ZQRFixedPrefixHeard take pageNo
// first. Both are int64_t, so swapped arguments still compile.
ZQRProductNetwork::Task ZQRProductNetwork::fetchMoreWealthProductType(
    const std::string& productType, int64_t pageSize, int64_t pageNo,
    const std::optional<std::string>& projectProperties, const Presenter& statePresenter,
    network::ZQRCompletion complete) {
  // The value list has its own order: kind, page number, page size. A call with "2", 20, 1
  // therefore lists "2", 1, 20.
  auto elements = signedPath("v4", {{"productType", productType}, {"pageSize", pageSize}, {"pageNo", pageNo}},
                             {productType, pageNo, pageSize});
  // The facade's digest covers the properties alone; an empty value has none.
  return restPathFormGet("api/project/projects/", elements,
                         {{"projectProperties", projectProperties.value_or("")}},
                         ZQRModelClass::of<ZQRMoreWealthListModel>("ZQRMoreWealthListModel"), statePresenter,
                         std::move(complete));
}

}  // namespace qf::wealth
