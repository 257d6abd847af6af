#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/buy/ZQRPayResultBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZQRButton.h"

namespace qf::buy {

// The result of a payment that is being processed (status 3) or failed (any
// other status but 0). Made from its layout.
class ZQRNomoalPayResultsViewController : public ZQRPayResultBaseViewController {
 public:
  static constexpr const char* kLayoutName = "ZQRNomoalPayResultsViewController";
  static constexpr int64_t kProcessing = 3;
  std::string className() const override { return "ZQRNomoalPayResultsViewController"; }
  static void registerLayout();

  void showPayResultWith(int64_t resultCode, const std::string& messge, int64_t orderType);
  void loadView() override;
  void viewDidLoad() override;

  void canCleBtnClcik();
  void showStatuNexBtnClick();
  void telePhoneBtnClick();

  int64_t resultCode = 0;
  int64_t ordertype = 0;
  std::string message;
  // The icon asked for, by name (placeholders may have no pixels).
  std::string statusIconName;

  // Outlets of the layout.
  std::shared_ptr<uikit::ImageView> statusIcon;
  std::shared_ptr<uikit::Label> statusLabel;
  std::shared_ptr<ui::ZQRButton> mainButton;
  std::shared_ptr<uikit::Label> messageLabel;
  std::shared_ptr<uikit::Button> hotlineButton;

 private:
  std::string pageTitle() const;
  void closeAndReturnToRoot();
};

}  // namespace qf::buy
