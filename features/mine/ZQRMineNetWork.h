#pragma once

#include <memory>

#include "network/ZQRNetworkManager.h"

namespace qf::mine {

// The Mine tab's one request. It has no state presenter: no loading view and
// no error view. Without a token it sends nothing and fails once (code 1014)
// on the next main-queue turn.
class ZQRMineNetWork {
 public:
  ZQRMineNetWork() = delete;

  // A ZQRMineModel.
  static std::shared_ptr<network::ZQRNetworkTask> fetchMineSelfWithComplete(network::ZQRCompletion complete);
};

}  // namespace qf::mine
