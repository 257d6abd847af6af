#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of the redemption's SMS-code request: anything but 0 means sent.
class ZQRMessageResultModel : public model::ZQRNetworkModel {
 public:
  double result = 0;
  // The server's text; the SMS button shows it when `result` is 0.
  std::string message;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
    map.field("message", message);
  }
};

}  // namespace qf::holdings
