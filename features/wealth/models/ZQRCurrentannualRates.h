#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One point of a current-deposit rate: a step of the stepped rate
// (`daysStart`, `annualRate`) or a day of the benchmark trend (`date`,
// `baseAnnualRate`). Rates are percent text.
class ZQRCurrentannualRates : public model::ZQRNetworkModel {
 public:
  int64_t daysStart = 0;
  int64_t daysEnd = 0;
  std::string annualRate;
  std::optional<foundation::Date> date;
  std::string baseAnnualRate;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
