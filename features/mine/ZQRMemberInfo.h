#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// The member summary: the user's growth value and level.
class ZQRMemberInfo : public network::ZQRNetworkModel {
 public:
  std::optional<double> memberValue;
  int64_t memberLevel = 0;
  std::string createTime;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
