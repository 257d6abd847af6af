#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/SubAccount.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The user's totals on the Mine tab.
class MasterAccount : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> assets;  // fen
  std::optional<int64_t> proceeds;  // fen, yesterday's profit
  std::optional<int64_t> redemptionProceeds;  // fen, shown as the accumulated profit
  std::optional<int64_t> totalProceeds;  // fen
  std::optional<std::vector<SubAccount>> subAccount;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
