#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// A city of the region picker.
class ZQRRegionCityVoModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::string> name;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
