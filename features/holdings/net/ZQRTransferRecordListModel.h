#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferRecordListSingleModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// One page of the user's transfer records.
class ZQRTransferRecordListModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<int64_t> totalPageCount;
  std::optional<int64_t> pageSize;
  std::optional<int64_t> currentPageNo;
  std::optional<std::vector<ZQRTransferRecordListSingleModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
