#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/cards/base/ZQRBankCardModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// The reply of a card binding: whether it was bound, the card, the server's
// message and any promotion granted with it.
class ZQRCardBindModel : public network::ZQRNetworkModel {
 public:
  bool result = false;
  std::optional<ZQRBankCardModel> bank;
  std::string message;
  bool promotion = false;
  nlohmann::json promotionInfo;

 protected:
  void describe(network::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
    map.model("bank", bank);
    map.field("message", message);
    map.field("promotion", promotion);
    map.field("promotionInfo", promotionInfo);
  }
};

}  // namespace qf::cards
