#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace qf::holdings {

// What the transfer list shows when no claim is offered. Made from the layout
// "ZQRTransferListNoDataView"; its texts come from the layout.
class ZQRTransferListNoDataView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRTransferListNoDataView";

  using uikit::View::View;
  std::string className() const override { return "ZQRTransferListNoDataView"; }

  static std::shared_ptr<ZQRTransferListNoDataView> loadFromLayout();

  // Makes the label tappable (showFinancialVC), its first character black
  // and the rest from the third character underlined.
  void config();
  // The button's action: showHomePage, when set.
  void popTo();

  std::function<void()> showFinancialVC;
  std::function<void()> showHomePage;
  std::shared_ptr<uikit::Label> financialLabel;
  std::shared_ptr<uikit::Button> popBtn;
  // The button's bottom against the view's: 80 above it, 50 on small screens.
  std::shared_ptr<uikit::LayoutConstraint> popBtnBottonCons;
};

}  // namespace qf::holdings
