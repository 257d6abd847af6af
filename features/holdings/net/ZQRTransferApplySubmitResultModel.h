#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::holdings {

// The reply of a transfer application.
class ZQRTransferApplySubmitResultModel : public network::ZQRNetworkModel {
 public:
  bool result = false;  // accepted: only a JSON 1
  std::optional<int64_t> period;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
