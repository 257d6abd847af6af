#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One series of the yield comparison chart.
class ZQRSingleYield : public model::ZQRNetworkModel {
 public:
  // Six hex digits, red green blue; "#" or "0X" in front is accepted.
  std::string color;
  std::string name;
  // One value per x-axis label, numbers or decimal texts in percent, kept as sent.
  nlohmann::json list = nlohmann::json::array();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
