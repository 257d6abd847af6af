#pragma once

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The reply of order cancellation.
class ZQRProjectCancelOrderModel : public model::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
