#pragma once

#include <memory>

#include "network/ZQRNetworkManager.h"

namespace qf::session {

// The SMS code of a current-deposit redemption, which the holdings client
// (above this layer) sends; the app installs it at start-up. The completion
// gets (success, the reply model with its numeric `result`) or (failure,
// the error model).
class HoldingsMessageCode {
 public:
  virtual ~HoldingsMessageCode() = default;
  // Without the holdings client nothing can be sent: the completion reports
  // a network failure on the main queue.
  virtual void getMessage(network::ZQRCompletion complete);
};

void setHoldingsMessageCode(std::shared_ptr<HoldingsMessageCode> provider);
// The installed provider, else the default.
std::shared_ptr<HoldingsMessageCode> holdingsMessageCode();

}  // namespace qf::session
