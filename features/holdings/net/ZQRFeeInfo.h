#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The fee rule of a transfer.
class ZQRFeeInfo : public model::ZQRNetworkModel {
 public:
  int64_t feeType = 0;  // 0 proportional, 1 fixed, 2 capped
  bool freeFlag = false;  // waived by a promotion
  std::string beforePreferentialRate;  // percent
  std::optional<std::string> discountRate;  // percent; wins when not empty
  std::optional<int64_t> fixedFee;  // fen

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
