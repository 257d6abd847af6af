#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRRegionCityVoModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// A province of the region picker with its cities.
class ZQRRegionProvinceVoModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::string> name;
  std::optional<std::vector<ZQRRegionCityVoModel>> citys;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
