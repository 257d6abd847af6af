#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/models/ZQRMyOrdersModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The user's reservation orders, under the reply key "reserveVos".
class ZQRMyOrderData : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRMyOrdersModel>> orders;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
