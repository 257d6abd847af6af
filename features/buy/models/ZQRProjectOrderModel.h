#pragma once

#include <optional>
#include <string>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The reply of order creation.
class ZQRProjectOrderModel : public model::ZQRNetworkModel {
 public:
  std::string orderCode;  // JSON key "result"
  std::optional<foundation::Date> nowTime;
  std::optional<foundation::Date> effectTime;
  std::optional<foundation::Date> confirmTime;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
