#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::holdings {

// A failed redemption, built in code. Nothing opens it: the trade-password
// step shows its failures itself.
class ZQRRedeemFailVc : public shell::ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRRedeemFailVc"; }
  void viewDidLoad() override;
  // No way back but the button: the back swipe stays off too.
  void viewDidAppear(bool animated) override;

  std::shared_ptr<uikit::ImageView> iconView;
  std::shared_ptr<uikit::Label> titleLab;
  std::shared_ptr<uikit::Label> messageLab;
  std::shared_ptr<uikit::Button> sureButton;
};

// Pops to the first page pushed on the tab's root page (where the redemption
// began), or to the root when the stack is shorter.
void popToSecondPage(uikit::ViewController& page);

}  // namespace qf::holdings
