#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/models/ZQRTradeRecorderDataListModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The POST form of the order-page reply: paging without a next page.
class ZQRTradeRecorderPageModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<int64_t> totalPageCount;
  std::optional<int64_t> pageSize;
  std::optional<int64_t> currentPageNo;
  bool lastPage = false;
  std::optional<std::vector<ZQRTradeRecorderDataListModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
