#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/models/ZQRTradingRecordModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::mine {

// One page of the user's trading records.
class ZQRTradingRecordPageModel : public network::ZQRPageingModel {
 public:
  std::optional<int64_t> nextPage;
  std::optional<std::vector<ZQRTradingRecordModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
