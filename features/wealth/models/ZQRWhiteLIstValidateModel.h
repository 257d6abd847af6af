#pragma once

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// Whether the user may see the transfer zone.
class ZQRWhiteLIstValidateModel : public network::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
