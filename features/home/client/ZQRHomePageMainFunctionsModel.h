#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The Home tab's function entries and how many go in a grid row. A null
// entry of the server's list keeps its place.
class ZQRHomePageMainFunctionsModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> perNumber;
  std::optional<std::vector<std::optional<ZQRBannerItemModel>>> funcList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
