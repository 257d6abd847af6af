/*
 * Maps one transfer record, accepting a display status only within its known range.
 */
#include "features/holdings/net/ZQRTransferRecordListSingleModel.h"

namespace qf::holdings {

void ZQRTransferRecordListSingleModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("transferCode", transferCode);
  map.field("projectName", projectName);
  map.field("orderFeeAmount", orderFeeAmount);
  map.field("orderTime", orderTime);
  map.field("orderStatus", orderStatus);
  map.field("isShowDetail", isShowDetail);
  map.custom<int64_t>(
      "orderShowStatus", orderShowStatus,
      [](const nlohmann::json& value) -> std::optional<int64_t> {
        auto status = model::ZQRModelMap::integerOf(value);
        // Both ends count: 1 and 12 pass, while 0, 13 or a value with no integer gives nullopt.
        // The writer below has no such check and passes the field's default of 0 as it is.
        if (status && *status >= 1 && *status <= 12) return status;
        return std::nullopt;
      },
      [](const int64_t& status) { return nlohmann::json(status); });
}

}  // namespace qf::holdings
