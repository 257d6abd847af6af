#pragma once

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::buy {

// The reply of order cancellation.
class ZQRProjectCancelOrderModel : public network::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::buy
