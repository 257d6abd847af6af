#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRSingleTransferModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::holdings {

// One page of claims offered for transfer.
class ZQRTransferListModel : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRSingleTransferModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
