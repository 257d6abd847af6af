/*
 * Maps the fee rule to JSON, converting two coded values in both directions and renaming one key.
 */
#include "features/holdings/net/ZQRFeeInfo.h"

namespace qf::holdings {

void ZQRFeeInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.custom<int64_t>(
      "feeType", feeType,
      [](const nlohmann::json& value) -> std::optional<int64_t> {
        auto code = model::ZQRModelMap::integerOf(value);
        // JSON codes 1 to 3 become 0 to 2, so 3 is held as 2 and written back as 3; 0, 4 or a
        // non-integer gives no value.
        if (code && *code >= 1 && *code <= 3) return *code - 1;
        return std::nullopt;
      },
      [](const int64_t& kind) { return nlohmann::json(kind + 1); });
  map.custom<bool>(
      "freeFlag", freeFlag,
      [](const nlohmann::json& value) -> std::optional<bool> { return model::ZQRModelMap::integerOf(value) == 1; },
      [](const bool& waived) { return nlohmann::json(waived ? 1 : 2); });
  // The JSON key is initRate, unlike the member's name.
  map.field("beforePreferentialRate", beforePreferentialRate, "initRate");
  map.field("discountRate", discountRate);
  map.field("fixedFee", fixedFee);
}

}  // namespace qf::holdings
