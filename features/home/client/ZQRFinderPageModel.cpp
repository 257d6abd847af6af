/*
 * Maps the Discover page to and from JSON, and supplies a built-in page to show before real data
 * arrives. That page is read through the same mapping as any other dictionary, so describe governs
 * both.
 */
#include "features/home/client/ZQRFinderPageModel.h"

#include <nlohmann/json.hpp>

namespace qf::home {

namespace {

// Its top-level keys are the four that describe registers. The banner and the news entry are
// single blank records, and the paging figures agree with that: one item in total, on one last
// page.
constexpr const char* kDefaultFinderPage = R"({
  "topItems": [{"type": 1, "title": "新手专区"}, {"type": 2, "title": "风险测评"}, {"type": 3, "title": "邀请好友"}],
  "banners": [{"pic": "", "httpUrl": "", "nativeUrl": "", "title": "", "subtitle": "", "require": ""}],
  "messageNewsColumnMeta": {"columnId": 0, "columnName": "珂垣金融说", "defaultCategoryId": 0,
                            "messageNewsCategories": [{"categoryId": 0, "categoryName": "全部"}]},
  "messageNewsPage": {"pageSize": 10, "totalCount": 1, "currentPageNo": 1, "lastPage": true, "totalPageCount": 1,
                      "nextPage": 1,
                      "dataList": [{"id": 0, "title": "", "titlePic": "", "categoriesId": 0, "categoriesName": "",
                                    "keywords": "", "brief": "", "url": "", "createTime": "2016-03-28 00:00:00",
                                    "createUserId": 0, "createUserName": ""}]}
})";

}  // namespace

std::shared_ptr<ZQRFinderPageModel> ZQRFinderPageModel::modelWithDefaultData() {
  auto model = std::make_shared<ZQRFinderPageModel>();
  // The parse throws on malformed text, so the constant must stay valid JSON.
  model->initWithDictionary(nlohmann::json::parse(kDefaultFinderPage));
  return model;
}

void ZQRFinderPageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("topItems", topItems);
  map.models("banners", banners);
  map.model("messageNewsColumnMeta", messageNewsColumnMeta);
  map.model("messageNewsPage", messageNewsPage);
}

}  // namespace qf::home
