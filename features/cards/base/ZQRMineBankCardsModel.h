/*
 * Maps the "result" key to the list of cards, after the base class's mapping. The list is
 * optional, so none stays distinct from an empty one.
 */
#pragma once

#include <optional>
#include <vector>

#include "features/cards/base/ZQRBankCardModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// The user's cards, in the server's order.
class ZQRMineBankCardsModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRBankCardModel>> result;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.models("result", result);
  }
};

}  // namespace qf::cards
