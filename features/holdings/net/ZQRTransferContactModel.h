#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// A contract the buyer of a claim agrees to.
class ZQRTransferContactModel : public network::ZQRNetworkModel {
 public:
  std::string contractName;
  std::string contractUrl;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
