#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of a transfer application.
class ZQRTransferApplySubmitResultModel : public model::ZQRNetworkModel {
 public:
  bool result = false;  // accepted: only a JSON 1
  std::optional<int64_t> period;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
