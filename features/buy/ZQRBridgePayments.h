#pragma once

#include "web/BridgePayments.h"

namespace qf::buy {

// The web pages' payments: a page's own pay parameters through a new
// ZQRPayOrderManager, and the fixed-term test purchase through the shared
// business-line manager.
class ZQRBridgePayments : public web::BridgePayments {
 public:
  void payWithParams(const nlohmann::json& payParams, bool repay,
                     const std::shared_ptr<uikit::ViewController>& container, PayResult result,
                     std::function<void()> cancel) override;
  void payFixedTerm(const std::string& displayCode, const std::string& venderCode,
                    const std::shared_ptr<uikit::ViewController>& container, PayResult result) override;
  void setFixedTermCancel(std::function<void()> cancel) override;
  void resetFixedTerm() override;
};

}  // namespace qf::buy
