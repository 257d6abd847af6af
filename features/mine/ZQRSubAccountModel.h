#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The user's fixed-term account totals.
class ZQRSubAccountModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> accountType;
  std::optional<int64_t> investment;
  std::optional<int64_t> assets;  // fen, the total held
  std::optional<int64_t> totalIncome;  // fen
  std::optional<int64_t> proceeds;  // fen, yesterday's earnings
  std::optional<int64_t> redemptionProceeds;  // fen

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
