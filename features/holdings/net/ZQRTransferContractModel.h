/*
 * Holds the contracts of a transferred holding as one nested list, which the describe override
 * binds to the model map.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferSingleContractModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The contracts of a transferred holding.
class ZQRTransferContractModel : public model::ZQRNetworkModel {
 public:
  // Unset and empty are different states, so test the optional before reading the vector.
  std::optional<std::vector<ZQRTransferSingleContractModel>> contracts;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
