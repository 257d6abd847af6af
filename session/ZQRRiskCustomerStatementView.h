#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "session/GatePages.h"

namespace qf::uikit {
class Button;
}

namespace qf::session {

// The risk declaration: an overlay on the whole window that the user confirms
// before buying above his risk type. A tap anywhere but its confirm button
// closes it without going on. Made from the layout of its name.
class ZQRRiskCustomerStatementView : public uikit::View,
                                     public RiskStatementView,
                                     public uikit::GestureRecognizer::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRRiskCustomerStatementView";

  using uikit::View::View;
  std::string className() const override { return "ZQRRiskCustomerStatementView"; }

  static void registerLayout();
  static std::shared_ptr<ZQRRiskCustomerStatementView> loadFromLayout();

  void showUp(std::function<void()> confirmAction) override;
  void confirmButtonClick();
  void close();

  bool gestureRecognizerShouldReceiveTouch(uikit::GestureRecognizer&, const uikit::Touch& touch) override;

  std::weak_ptr<uikit::View> whiteView;
  std::weak_ptr<uikit::Button> confirmButton;
  std::function<void()> confirmAction;
};

}  // namespace qf::session
