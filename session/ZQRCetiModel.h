#pragma once

#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::session {

// The reply of the certification with card binding.
class ZQRCetiModel : public network::ZQRNetworkModel {
 public:
  bool result = false;
  std::string message;

 protected:
  void describe(network::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
    map.field("message", message);
  }
};

}  // namespace qf::session
