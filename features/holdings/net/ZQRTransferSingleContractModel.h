#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// One contract of a transferred holding.
class ZQRTransferSingleContractModel : public network::ZQRNetworkModel {
 public:
  std::string contractName;
  std::string contractUrl;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
