#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferRecordListSingleModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::holdings {

// One page of the user's transfer records.
class ZQRTransferRecordListModel : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRTransferRecordListSingleModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
