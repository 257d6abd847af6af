#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRSingleProductModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One section of the wealth list.
class ZQRSingleItemModel : public model::ZQRNetworkModel {
 public:
  // 1 top product, 2 activity, 3 current deposit, 4 fixed term.
  int64_t classType = 0;
  std::string className;
  std::string hint;
  // Products of this kind on the server; more than `productList` holds adds a "more" row.
  int64_t totalCount = 0;
  std::optional<std::vector<ZQRSingleProductModel>> productList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
