#pragma once

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// Whether an account and password belong to an employee.
class ZQRStaffValidationModel : public network::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
