#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferSingleContractModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// The contracts of a transferred holding.
class ZQRTransferContractModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRTransferSingleContractModel>> contracts;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
