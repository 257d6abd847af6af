#pragma once

#include <memory>

#include "network/ZQRNetworkManager.h"
#include "session/HoldingsMessageCode.h"

namespace qf::holdings {

// Requests of the current-deposit pages.
class ZQRNetworkClientCurrent {
 public:
  ZQRNetworkClientCurrent() = delete;

  // Sends the SMS code that authorises a redemption. The request carries its
  // own `appKey` over version, token, platform and blackBox instead of the
  // request core's signature.
  static std::shared_ptr<network::ZQRNetworkTask> getMessage(network::ZQRCompletion complete);
};

// What the session's SMS button of the redemption calls; the app installs it.
class CurrentMessageCode : public session::HoldingsMessageCode {
 public:
  void getMessage(network::ZQRCompletion complete) override { ZQRNetworkClientCurrent::getMessage(std::move(complete)); }
};

}  // namespace qf::holdings
