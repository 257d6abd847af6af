#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"

namespace qf::holdings {

void ZQRTransferApplySubmitResultModel::describe(network::ZQRModelMap& map) {
  network::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.custom<bool>(
      "result", result,
      [](const nlohmann::json& value) -> std::optional<bool> { return network::ZQRModelMap::integerOf(value) == 1; },
      [](const bool& accepted) { return nlohmann::json(accepted ? 1 : 0); });
  map.field("period", period);
}

}  // namespace qf::holdings
