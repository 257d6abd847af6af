#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One current-deposit product the user holds.
class ZQRCurrentDepositProductVoModel : public model::ZQRNetworkModel {
 public:
  std::string productName;
  std::optional<int64_t> currentAmount;  // fen
  std::string displayCode;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
