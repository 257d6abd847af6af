#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The team an order belongs to; kept, drawn nowhere.
class ZQRTeamInfo : public model::ZQRNetworkModel {
 public:
  std::string teamCode;
  std::string teamName;
  std::string raiseRate;
  std::string slogan;
  std::string teamSurpportRate;
  std::string groupName;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
