#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRSingleTransferModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// One page of claims offered for transfer.
class ZQRTransferListModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> totalCount;
  std::optional<int64_t> totalPageCount;
  std::optional<int64_t> pageSize;
  std::optional<int64_t> currentPageNo;
  std::optional<std::vector<ZQRSingleTransferModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
