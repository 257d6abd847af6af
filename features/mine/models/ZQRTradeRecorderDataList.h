#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The same order with amount and time as the server writes them; no reply
// maps into it.
class ZQRTradeRecorderDataList : public model::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::string projectName;
  std::string orderFeeAmount;
  std::string orderTime;
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> orderShowStatus;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
