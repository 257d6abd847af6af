#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The product a fixed-term order bought.
class ZQRProjectInfo : public model::ZQRNetworkModel {
 public:
  std::string projectCode;
  std::string projectName;
  std::optional<int64_t> projectType;
  std::optional<int64_t> projectStatus;
  std::optional<int64_t> projectShowStatus;
  std::string projectShowStatusName;
  std::string projectShowColor;  // hex, as orderShowColor
  std::string expectYield;  // percent without the sign
  std::string dateOfValue;  // date and time
  std::string maturityDate;  // date and time

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
