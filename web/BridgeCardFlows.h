#pragma once

#include <functional>

namespace qf::web {

// The bank-card flows a web page starts through the script bridge. The card
// pages sit above the web container; the app installs them at start-up.
// Until then (or for a flow left empty) the request does nothing.
struct BridgeCardFlows {
  std::function<void()> toChangeBankCard;
  std::function<void()> toBindNewBankCard;
};

// Main thread only.
inline BridgeCardFlows& bridgeCardFlowsSlot() {
  static BridgeCardFlows installed;
  return installed;
}
inline const BridgeCardFlows& bridgeCardFlows() { return bridgeCardFlowsSlot(); }
inline void setBridgeCardFlows(BridgeCardFlows flows) { bridgeCardFlowsSlot() = std::move(flows); }

}  // namespace qf::web
