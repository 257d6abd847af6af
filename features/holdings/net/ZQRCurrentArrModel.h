/*
 * Holds the paging values of a product list together with its rows; the counters start at 0 and
 * lastPage at false.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One page of the current-deposit products on sale.
class ZQRCurrentArrModel : public model::ZQRNetworkModel {
 public:
  int64_t totalCount = 0;
  int64_t totalPageCount = 0;
  int64_t pageSize = 0;
  int64_t nextPage = 0;
  int64_t currentPageNo = 0;
  bool lastPage = false;
  // Being optional, the list can tell an absent value from a page with no rows.
  std::optional<std::vector<wealth::ZQRProjecCurrentModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
