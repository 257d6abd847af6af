#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One reservation order: the reserved package, its amount and the sale's
// window with the server's time when the list was made.
class ZQRMyOrdersModel : public model::ZQRNetworkModel {
 public:
  std::string reserveCode;
  std::string orderCode;
  std::string teamName;
  std::optional<int64_t> amount;  // fen
  std::string baseRate;
  std::string raiseRate;
  std::optional<foundation::Date> startTime;
  std::optional<foundation::Date> endTime;
  std::optional<foundation::Date> nowTime;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
