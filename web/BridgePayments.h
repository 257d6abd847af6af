#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::uikit {
class ViewController;
}

namespace qf::web {

// The payments a web page starts through the script bridge. The buying
// subsystem sits above the web container; the app installs its provider at
// start-up. Until then nothing is paid (see bridgePayments()).
class BridgePayments {
 public:
  // The pay service's result object and code.
  using PayResult = std::function<void(const nlohmann::json& result, int64_t status)>;

  virtual ~BridgePayments() = default;
  // Pays with the parameters the page handed over, from the container page.
  // `result` runs when the pay service reports, `cancel` when the user left
  // its pay screen.
  virtual void payWithParams(const nlohmann::json& payParams, bool repay,
                             const std::shared_ptr<uikit::ViewController>& container, PayResult result,
                             std::function<void()> cancel) = 0;
  // The shared business-line purchase of a fixed-term product: it opens the
  // product's page on the container's stack, from which the user buys.
  virtual void payFixedTerm(const std::string& displayCode, const std::string& venderCode,
                            const std::shared_ptr<uikit::ViewController>& container, PayResult result) = 0;
  virtual void setFixedTermCancel(std::function<void()> cancel) = 0;
  virtual void resetFixedTerm() = 0;
};

// Null while none is installed. Main thread only.
inline std::shared_ptr<BridgePayments>& bridgePaymentsSlot() {
  static std::shared_ptr<BridgePayments> installed;
  return installed;
}
inline std::shared_ptr<BridgePayments> bridgePayments() { return bridgePaymentsSlot(); }
inline void setBridgePayments(std::shared_ptr<BridgePayments> payments) { bridgePaymentsSlot() = std::move(payments); }

}  // namespace qf::web
