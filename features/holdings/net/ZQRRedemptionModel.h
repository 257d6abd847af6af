#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One part of a completed redemption, paid to one of the user's cards.
class ZQRRedemptionModel : public model::ZQRNetworkModel {
 public:
  std::string bankName;
  std::string bankCardNoMask;
  std::string bankCode;
  std::optional<int64_t> redemptionAmount;  // fen

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
