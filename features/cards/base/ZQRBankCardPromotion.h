#pragma once

#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// The experience money granted for binding a card.
class ZQRBankCardPromotion : public model::ZQRNetworkModel {
 public:
  // Shown as the box title.
  std::optional<std::string> name;
  // Fen.
  std::optional<double> money;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
