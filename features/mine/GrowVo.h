#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One event that earned the user growth value.
class GrowVo : public model::ZQRNetworkModel {
 public:
  std::string name;
  std::string date;  // shown as the server writes it
  double growValue = 0;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
