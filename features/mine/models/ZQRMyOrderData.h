#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/models/ZQRMyOrdersModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// The user's reservation orders, under the reply key "reserveVos".
class ZQRMyOrderData : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRMyOrdersModel>> orders;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
