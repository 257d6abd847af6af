#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// One contract of a product: the title shown and its web page.
class ZQRProjectContracts : public model::ZQRNetworkModel {
 public:
  std::string contractName;
  std::string contractUrl;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
