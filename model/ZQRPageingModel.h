#pragma once

#include <cstdint>
#include <optional>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// Older paging base; product page models add their own list.
class ZQRPageingModel : public ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<int64_t> totalPageCount;
  std::optional<int64_t> pageSize;
  std::optional<int64_t> currentPageNo;
  bool lastPage = false;

 protected:
  void describe(ZQRModelMap& map) override;
};

}  // namespace qf::model
