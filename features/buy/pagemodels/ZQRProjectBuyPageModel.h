#pragma once

#include <optional>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The confirmation step's data for one amount: the product as the server
// sees it, the contracts to show and the promotions.
class ZQRProjectBuyPageModel : public model::ZQRNetworkModel {
 public:
  std::optional<wealth::ZQRProjectDetailModel> projectVo;
  std::optional<std::vector<ZQRProjectContracts>> projectContracts;
  std::optional<std::vector<ZQRPromotionSimpleModel>> promotions;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
