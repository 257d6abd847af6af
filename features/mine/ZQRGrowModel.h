#pragma once

#include <optional>
#include <vector>

#include "features/mine/GrowVo.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::mine {

// Growth records with their total; no reply is read into it today.
class ZQRGrowModel : public network::ZQRNetworkModel {
 public:
  std::optional<std::vector<GrowVo>> growList;
  std::optional<double> totalGrowValue;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::mine
