#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// One series of the yield comparison chart.
class ZQRSingleYield : public network::ZQRNetworkModel {
 public:
  // Six hex digits, red green blue; "#" or "0X" in front is accepted.
  std::string color;
  std::string name;
  // One value per x-axis label, numbers or decimal texts in percent, kept as sent.
  nlohmann::json list = nlohmann::json::array();

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
