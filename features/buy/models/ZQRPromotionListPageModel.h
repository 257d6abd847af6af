#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "features/buy/models/ZQRPromotionModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The coupons that fit one purchase, split into usable and not usable while
// the reply is mapped; both lists keep the server's order.
class ZQRPromotionListPageModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<std::vector<ZQRPromotionModel>> allPromotionList;  // JSON key "dataList"
  std::vector<ZQRPromotionModel> avaliablePromotionList;
  std::vector<ZQRPromotionModel> disAvaliablePromotionList;

 protected:
  void describe(model::ZQRModelMap& map) override;
  void didMap() override;
};

}  // namespace qf::buy
