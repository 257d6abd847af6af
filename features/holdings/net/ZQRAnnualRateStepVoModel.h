#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One step of the rate ladder, with the user's money in it.
class ZQRAnnualRateStepVoModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> daysStart;
  std::optional<int64_t> daysEnd;  // 0 on the last step: no upper end
  std::optional<std::string> currentAnnualRate;  // percent without the sign; 0: none
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> currentAmount;  // fen; above 0: the user holds money here
  std::optional<std::string> lockupPeriodFlag;  // "1": a lock-up period
  std::optional<int64_t> lockupPeriodDays;
  bool isAddCover = false;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
