#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRRegionCityVoModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// A province of the region picker with its cities.
class ZQRRegionProvinceVoModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::string> name;
  std::optional<std::vector<ZQRRegionCityVoModel>> citys;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
