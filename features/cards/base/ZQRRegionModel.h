#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRRegionProvinceVoModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// The administrative regions offered when changing a card.
class ZQRRegionModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRRegionProvinceVoModel>> provinces;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
