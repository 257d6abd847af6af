#include "features/cards/base/ZQRCardBindModel.h"

namespace qf::cards {

void ZQRCardBindModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
  map.model("bank", bank);
  map.field("message", message);
  map.field("promotion", promotion);
  // The server sends "" or [] for no promotion; that must not fail the
  // binding that did succeed.
  using Slot = std::optional<ZQRBankCardPromotion>;
  map.custom<Slot>(
      "promotionInfo", promotionInfo,
      [](const nlohmann::json& value) -> std::optional<Slot> {
        ZQRBankCardPromotion item;
        if (!value.is_object() || !item.initWithDictionary(value)) return Slot{};
        return Slot{std::move(item)};
      },
      [](const Slot& slot) -> nlohmann::json { return slot ? slot->dictionaryFromModel() : nlohmann::json(nullptr); });
}

}  // namespace qf::cards
