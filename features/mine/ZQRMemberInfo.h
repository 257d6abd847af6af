#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The member summary: the user's growth value and level.
class ZQRMemberInfo : public model::ZQRNetworkModel {
 public:
  std::optional<double> memberValue;
  int64_t memberLevel = 0;
  std::string createTime;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
