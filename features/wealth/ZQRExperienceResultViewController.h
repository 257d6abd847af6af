#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::wealth {

// The experience order placed: no way back but its button (to the tab's
// root) and its link (to the experience-money page, which reloads).
class ZQRExperienceResultViewController : public shell::ZQRBaseViewController, public ui::ZQRSImplifyTextLinkDelegate {
 public:
  static constexpr const char* kExperienceRoute = "qorfinity://Promotion/Experience";
  std::string className() const override { return "ZQRExperienceResultViewController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void coretext();
  void coreLabel(ui::ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) override;
  void showStatuNexBtnClick();

  std::shared_ptr<ui::ZQRButton> statuBtn;
  std::shared_ptr<ui::ZQRSImplifyTextLink> coreTextLable;
};

}  // namespace qf::wealth
