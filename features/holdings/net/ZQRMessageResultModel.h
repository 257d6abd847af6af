#pragma once

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of the redemption's SMS-code request: anything but 0 means sent.
class ZQRMessageResultModel : public network::ZQRNetworkModel {
 public:
  double result = 0;

 protected:
  void describe(network::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
  }
};

}  // namespace qf::holdings
