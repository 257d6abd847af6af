#pragma once

#include <cstdint>
#include <optional>

#include "network/ZQRNetworkModel.h"

namespace qf::shell {

// The reply of the device-token registration and of the opened-message report.
class ZQRPushMessageModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> result;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::shell
