#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRProjectInvestmentModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::mine {

// One page of the investments in an order's product.
class ZQRInvestorPage : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<wealth::ZQRProjectInvestmentModel>> dataList;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
