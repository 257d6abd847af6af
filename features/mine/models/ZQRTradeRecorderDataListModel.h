#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// One order of the POST form of the order-page reply.
class ZQRTradeRecorderDataListModel : public network::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::string projectName;
  std::optional<int64_t> orderFeeAmount;  // fen
  std::optional<network::Date> orderTime;
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> orderShowStatus;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
