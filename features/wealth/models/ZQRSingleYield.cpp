/*
 * Maps one chart series and lets its values through only as an array.
 */
#include "features/wealth/models/ZQRSingleYield.h"

namespace qf::wealth {

void ZQRSingleYield::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("color", color);
  map.field("name", name);
  map.custom<nlohmann::json>(
      "list", list,
      [](const nlohmann::json& value) -> std::optional<nlohmann::json> {
        // Only the outer shape is tested; the elements pass unchecked, so numbers and decimal
        // texts may be mixed.
        if (!value.is_array()) return std::nullopt;
        return value;
      },
      [](const nlohmann::json& value) { return value; });
}

}  // namespace qf::wealth
