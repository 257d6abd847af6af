#pragma once

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// Whether the user may see the transfer zone.
class ZQRWhiteLIstValidateModel : public model::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
