#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One order of the POST form of the order-page reply.
class ZQRTradeRecorderDataListModel : public model::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::string projectName;
  std::optional<int64_t> orderFeeAmount;  // fen
  std::optional<foundation::Date> orderTime;
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> orderShowStatus;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
