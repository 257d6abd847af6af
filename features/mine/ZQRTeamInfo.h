#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// The team an order belongs to; kept, drawn nowhere.
class ZQRTeamInfo : public network::ZQRNetworkModel {
 public:
  std::string teamCode;
  std::string teamName;
  std::string raiseRate;
  std::string slogan;
  std::string teamSurpportRate;
  std::string groupName;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
