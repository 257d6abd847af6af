#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRProjectInvestmentModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::mine {

// One page of the investments in an order's product.
class ZQRInvestorPage : public model::ZQRPageingModel {
 public:
  std::optional<std::vector<wealth::ZQRProjectInvestmentModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
