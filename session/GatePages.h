#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace qf::session {

// The pages the access gate opens, as the gate needs them. The pages live in
// their own files (some above this folder's first classes); each registers
// its class with platform::ClassRegistry under the name below (as a
// uikit::ViewController, the statement as a uikit::View) and implements the
// matching interface. The gate makes them by name, so a missing page is
// simply not shown.

// "ZQRGuestureLockVC": sets (kind 0) or verifies (kind 2) the gesture.
class GestureLockPage {
 public:
  static constexpr const char* kClassName = "ZQRGuestureLockVC";
  virtual ~GestureLockPage() = default;
  int pathKind = 0;
  // No way out by tapping beside the pattern.
  bool stopTap = false;
  // Present and dismiss animated.
  bool dismisAnimation = true;
  // 1 when a gesture passed, 0 when the page was left without one.
  std::function<void(int result)> successHandle;
  // After the page was dismissed, with the page.
  std::function<void(uikit::ViewController& page)> disMissBlock;
};

// "ZQRNameCertifyVc": real-name certification, then bank card and trade
// password.
class NameCertifyPage {
 public:
  static constexpr const char* kClassName = "ZQRNameCertifyVc";
  virtual ~NameCertifyPage() = default;
  int kind = 0;
  // The opener's activity information, handed to the certification request.
  nlohmann::json mParam;
  // (1 on success, else 0; the certification's result dictionary or none).
  std::function<void(int result, const nlohmann::json& resultDic)> completeBlock;
  // Where the page returns when it has no completion (kind 1: the page the
  // trade-password flow came from).
  std::weak_ptr<uikit::ViewController> markVc;
};

// "ZQRRiskEvaluationViewController": the risk questionnaire.
class RiskEvaluationPage {
 public:
  static constexpr const char* kClassName = "ZQRRiskEvaluationViewController";
  virtual ~RiskEvaluationPage() = default;
  // A re-test after a risk comparison failed.
  bool reAskRisk = false;
  std::optional<int64_t> productRiskLevel;
  // 1 opened for a product, 2 otherwise.
  int from = 2;
  std::optional<int64_t> riskFlag;
  // YES once the answers were saved.
  std::function<void(bool saved)> infoChangeBlock;
  // When the questionnaire closes: YES passed.
  std::function<void(bool passed)> riskBlock;
};

// "ZQRRiskCustomerStatementView": the statement a user confirms to buy above
// the tested risk level. `showUp` shows it; the closure runs only when the
// user confirms (a tap beside it just closes it).
class RiskStatementView {
 public:
  static constexpr const char* kClassName = "ZQRRiskCustomerStatementView";
  virtual ~RiskStatementView() = default;
  virtual void showUp(std::function<void()> confirmed) = 0;
};

// A new page of the class registered under `name`, with the interface the
// gate drives; both null when no such page is registered.
template <class Interface, class Base = uikit::ViewController>
std::pair<std::shared_ptr<Base>, Interface*> makeGatePage(const std::string& name) {
  auto object = platform::ClassRegistry::shared().create<Base>(name);
  auto* page = dynamic_cast<Interface*>(object.get());
  if (!page) return {nullptr, nullptr};
  return {std::move(object), page};
}

}  // namespace qf::session
