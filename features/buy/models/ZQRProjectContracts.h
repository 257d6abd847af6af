#pragma once

#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::buy {

// One contract of a product: the title shown and its web page.
class ZQRProjectContracts : public network::ZQRNetworkModel {
 public:
  std::string contractName;
  std::string contractUrl;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::buy
