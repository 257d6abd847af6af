#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One experience-money project.
class ZQRExperienceDetailModel : public model::ZQRNetworkModel {
 public:
  std::string projectCode;
  std::string venderCode;
  std::string name;
  std::string annualRate;
  std::optional<int64_t> period;
  std::string startDate;
  std::optional<int64_t> minAmount;
  // A safety level the detail page draws as a bar.
  std::optional<int64_t> securityLevel;
  std::string des;  // JSON key "description"

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
