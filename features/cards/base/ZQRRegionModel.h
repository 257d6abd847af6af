#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRRegionProvinceVoModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// The administrative regions offered when changing a card.
class ZQRRegionModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRRegionProvinceVoModel>> provinces;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
