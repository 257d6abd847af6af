/*
 * Maps the whole Home page and derives from it what the activity and function areas need. The
 * stored lists keep their null entries, and the two array getters return filtered copies.
 */
#include "features/home/client/ZQRHomePageModel.h"

#include "features/home/client/NullableModelList.h"
#include "platform/runtime/Device.h"

namespace qf::home {

std::optional<std::vector<ZQRBannerItemModel>> ZQRHomePageModel::activitiesArray() const {
  return presentEntries(activities);
}

std::optional<std::vector<ZQRBannerItemModel>> ZQRHomePageModel::functionsArray() const {
  if (!functions) return std::nullopt;
  return presentEntries(functions->funcList);
}

double ZQRHomePageModel::activitiesViewHeightWithActivitiesArray(
    const std::optional<std::vector<ZQRBannerItemModel>>& list) {
  if (!list || list->empty()) return 0;
  // A tile row is 80 points high on a 375-point screen and scales with the width. There, one or
  // two tiles give 80, three give 161 (two rows and a 1-point gap), and four or more give 242,
  // whatever their number.
  const double tile = platform::Device::current().screen.width * 80 / 375;
  if (list->size() <= 2) return tile;
  if (list->size() == 3) return 2 * tile + 1;
  return 3 * tile + 2;
}

void ZQRHomePageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.model("functions", functions);
  map.model("assets", assets);
  nullableModels(map, "activities", activities);
  map.model("allEmptyHint", allEmptyHint);
  nullableModels(map, "productClassList", productClassList);
  map.model("saftyInfo", saftyInfo);
  map.field("loginHint", loginHint);
  map.model("topInfo", topInfo);
  map.model("assetsInfo", assetsInfo);
}

}  // namespace qf::home
