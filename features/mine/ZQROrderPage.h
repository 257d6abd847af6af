#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/ZQROrderInfo.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::mine {

// One page of fixed-term orders; later pages are appended to `dataList`.
class ZQROrderPage : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQROrderInfo>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
