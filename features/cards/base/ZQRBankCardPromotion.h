#pragma once

#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// The experience money granted for binding a card.
class ZQRBankCardPromotion : public network::ZQRNetworkModel {
 public:
  // Shown as the box title.
  std::optional<std::string> name;
  // Fen.
  std::optional<double> money;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
