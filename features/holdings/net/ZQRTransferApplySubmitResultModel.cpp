/*
 * Maps the reply to a transfer application, turning its numeric result into a bool.
 */
#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"

namespace qf::holdings {

void ZQRTransferApplySubmitResultModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  // Anything but 1, such as 0 or a value with no integer, compares unequal and reads as false, not
  // as nullopt. Writing gives 1 or 0.
  map.custom<bool>(
      "result", result,
      [](const nlohmann::json& value) -> std::optional<bool> { return model::ZQRModelMap::integerOf(value) == 1; },
      [](const bool& accepted) { return nlohmann::json(accepted ? 1 : 0); });
  map.field("period", period);
}

}  // namespace qf::holdings
