#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// A city of the region picker.
class ZQRRegionCityVoModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::string> name;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
