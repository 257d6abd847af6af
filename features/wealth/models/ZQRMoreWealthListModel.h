#pragma once

#include <optional>
#include <vector>

#include "features/wealth/models/ZQRSingleProductModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::wealth {

// One page of the more-products list.
class ZQRMoreWealthListModel : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRSingleProductModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
