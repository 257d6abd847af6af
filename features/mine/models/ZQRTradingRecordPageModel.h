/*
 * Extends the shared paging model with a next page number and the trading records of that page.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/models/ZQRTradingRecordModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::mine {

// One page of the user's trading records.
class ZQRTradingRecordPageModel : public model::ZQRPageingModel {
 public:
  std::optional<int64_t> nextPage;
  // No value means the list was never set, which differs from an empty list.
  std::optional<std::vector<ZQRTradingRecordModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
