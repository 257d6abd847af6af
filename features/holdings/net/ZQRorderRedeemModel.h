#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of a redemption: "1" accepted, "2" accepted under a security risk.
class ZQRorderRedeemModel : public model::ZQRNetworkModel {
 public:
  std::string result;
  std::optional<foundation::Date> nowTime;
  std::optional<foundation::Date> effectTime;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
