#pragma once

#include <cstdint>
#include <optional>

#include "model/ZQRNetworkModel.h"

namespace qf::shell {

// The reply of the device-token registration and of the opened-message report.
class ZQRPushMessageModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> result;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::shell
