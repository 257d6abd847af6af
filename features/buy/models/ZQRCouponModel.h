#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "features/buy/models/ZQRSingleCouponModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// One page of the user's coupons. The coupon list keeps the first page's
// model and appends later pages' coupons to `dataList`.
class ZQRCouponModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<int64_t> totalPageCount;
  std::optional<int64_t> pageSize;
  std::optional<int64_t> currentPageNo;
  std::optional<std::vector<ZQRSingleCouponModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
