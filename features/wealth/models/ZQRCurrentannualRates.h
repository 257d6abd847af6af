#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// One point of a current-deposit rate: a step of the stepped rate
// (`daysStart`, `annualRate`) or a day of the benchmark trend (`date`,
// `baseAnnualRate`). Rates are percent text.
class ZQRCurrentannualRates : public network::ZQRNetworkModel {
 public:
  int64_t daysStart = 0;
  int64_t daysEnd = 0;
  std::string annualRate;
  std::optional<network::Date> date;
  std::string baseAnnualRate;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
