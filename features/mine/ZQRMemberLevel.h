#pragma once

#include <optional>
#include <vector>

#include "features/mine/ZQRLevelModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The reply of the level request: every member level, in reply order.
class ZQRMemberLevel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRLevelModel>> list;

  // The server already sends the ladder in order; the list is kept as sent.
  void sortList() {}

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
