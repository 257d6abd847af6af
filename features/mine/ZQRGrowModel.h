#pragma once

#include <optional>
#include <vector>

#include "features/mine/GrowVo.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// Growth records with their total; no reply is read into it today.
class ZQRGrowModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<GrowVo>> growList;
  std::optional<double> totalGrowValue;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
