#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/home/client/ZQRFinderTopItemModel.h"
#include "features/home/client/ZQRMessageNewsColumnMetaModel.h"
#include "features/home/client/ZQRMessageNewsListPageModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The Discover tab as the server sends it, and as the tab caches it: the
// tiles, the banners, the news column and the first page of its news.
class ZQRFinderPageModel : public model::ZQRNetworkModel {
 public:
  // What the tab shows before the cache or the server has given a page.
  static std::shared_ptr<ZQRFinderPageModel> modelWithDefaultData();

  std::optional<std::vector<ZQRFinderTopItemModel>> topItems;
  std::optional<std::vector<ZQRBannerItemModel>> banners;
  std::optional<ZQRMessageNewsColumnMetaModel> messageNewsColumnMeta;
  std::optional<ZQRMessageNewsListPageModel> messageNewsPage;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
