#pragma once

#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// One event that earned the user growth value.
class GrowVo : public network::ZQRNetworkModel {
 public:
  std::string name;
  std::string date;  // shown as the server writes it
  double growValue = 0;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
