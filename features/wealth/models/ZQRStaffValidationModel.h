#pragma once

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// Whether an account and password belong to an employee.
class ZQRStaffValidationModel : public model::ZQRNetworkModel {
 public:
  bool result = false;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
