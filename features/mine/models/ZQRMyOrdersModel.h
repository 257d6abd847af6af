#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// One reservation order: the reserved package, its amount and the sale's
// window with the server's time when the list was made.
class ZQRMyOrdersModel : public network::ZQRNetworkModel {
 public:
  std::string reserveCode;
  std::string orderCode;
  std::string teamName;
  std::optional<int64_t> amount;  // fen
  std::string baseRate;
  std::string raiseRate;
  std::optional<network::Date> startTime;
  std::optional<network::Date> endTime;
  std::optional<network::Date> nowTime;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
