/*
 * Builds the two news requests, one for a page of a category and one for a single item. Each
 * method lists its parameters by name in a JSON object, takes the app key from that object, and
 * then lists the same values by position in an array. Path, array, reply model, presenter and
 * completion go to the GET facade, whose task is returned. The values appear in both lists, so a
 * change to one has to be matched in the other.
 */
#include "features/home/client/ZQRMessageNewsNetworkClient.h"

#include "features/home/client/ZQRMessageNewsListPageModel.h"
#include "features/home/client/ZQRMessageNewsRecommendModel.h"
#include "network/ZQRNetworkManager.h"

namespace qf::home {

using nlohmann::json;

ZQRMessageNewsNetworkClient::Task ZQRMessageNewsNetworkClient::fetchMessageNewsWithColumnId(
    int64_t columnId, int64_t categoryId, int64_t pageNo, int64_t pageSize, const Presenter& statePresenter,
    network::ZQRCompletion complete) {
  const json digested{{"version", "v3"},
                      {"columnId", columnId},
                      {"categoryId", categoryId},
                      {"pageNo", pageNo},
                      {"pageSize", pageSize}};
  // Order matters here because the array carries no names: column 3, category 7, page 1 of size 20
  // gives "v3", key, 3, 7, 1, 20. When no key comes back, an empty string holds its place and the
  // later values keep their positions.
  json elements = json::array({"v3", network::ZQRNetworkManager::makeAppKey(digested).value_or(""), columnId,
                               categoryId, pageNo, pageSize});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/messageNewsListPage/", elements,
      model::ZQRModelClass::of<ZQRMessageNewsListPageModel>("ZQRMessageNewsListPageModel"), statePresenter,
      std::move(complete));
}

ZQRMessageNewsNetworkClient::Task ZQRMessageNewsNetworkClient::fetchMessageNewsWithId(const json& identifier,
                                                                                     const Presenter& statePresenter,
                                                                                     network::ZQRCompletion complete) {
  // The identifier stays JSON in both lists, so the number 12 and the text "12" each go on in the
  // form the caller gave.
  const json digested{{"version", "v3"}, {"Id", identifier}};
  json elements = json::array({"v3", network::ZQRNetworkManager::makeAppKey(digested).value_or(""), identifier});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/messageNews/", elements,
      model::ZQRModelClass::of<ZQRMessageNewsRecommendModel>("ZQRMessageNewsRecommendModel"), statePresenter,
      std::move(complete));
}

}  // namespace qf::home
