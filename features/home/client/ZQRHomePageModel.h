#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/home/client/ZQRHintInfoModel.h"
#include "features/home/client/ZQRHomePageAllEmptyHintModel.h"
#include "features/home/client/ZQRHomePageAssetsModel.h"
#include "features/home/client/ZQRHomePageMainFunctionsModel.h"
#include "features/home/client/ZQRHomePageSingleClassModel.h"
#include "features/home/client/ZQRSaftyInfoModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The Home tab as the server sends it; also what the tab keeps in the
// response cache for an offline start, so it reads back what it writes.
class ZQRHomePageModel : public model::ZQRNetworkModel {
 public:
  std::optional<ZQRHomePageMainFunctionsModel> functions;
  // Replaced on its own when the figures are fetched again.
  std::optional<ZQRHomePageAssetsModel> assets;
  std::optional<std::vector<std::optional<ZQRBannerItemModel>>> activities;
  std::optional<ZQRHomePageAllEmptyHintModel> allEmptyHint;
  std::optional<std::vector<std::optional<ZQRHomePageSingleClassModel>>> productClassList;
  std::optional<ZQRSaftyInfoModel> saftyInfo;
  std::string loginHint;
  std::optional<ZQRHintInfoModel> topInfo;
  std::optional<ZQRHintInfoModel> assetsInfo;

  // The activities that are there, in order; none when none remains.
  std::optional<std::vector<ZQRBannerItemModel>> activitiesArray() const;
  // The function entries that are there, in order; none when none remains.
  std::optional<std::vector<ZQRBannerItemModel>> functionsArray() const;
  // The activity area's height for that many tiles at the screen's width.
  static double activitiesViewHeightWithActivitiesArray(const std::optional<std::vector<ZQRBannerItemModel>>& list);

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
