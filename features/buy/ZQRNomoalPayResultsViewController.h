#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/buy/ZQRPayResultBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace qf::buy {

// The result of a payment that is being processed (status 3) or failed (any
// other status but 0).
class ZQRNomoalPayResultsViewController : public ZQRPayResultBaseViewController {
 public:
  static constexpr int64_t kProcessing = 3;
  std::string className() const override { return "ZQRNomoalPayResultsViewController"; }

  void showPayResultWith(int64_t resultCode, const std::string& messge, int64_t orderType);
  void viewDidLoad() override;

  void canCleBtnClcik();
  void showStatuNexBtnClick();
  void telePhoneBtnClick();

  int64_t resultCode = 0;
  int64_t ordertype = 0;
  std::string message;
  // The icon asked for, by name (placeholders may have no pixels).
  std::string statusIconName;

  std::shared_ptr<uikit::ImageView> statusIcon;
  std::shared_ptr<uikit::Label> statusLabel;
  std::shared_ptr<uikit::Button> mainButton;
  std::shared_ptr<uikit::Label> messageLabel;
  std::shared_ptr<uikit::Button> hotlineButton;

 private:
  std::string pageTitle() const;
  void closeAndReturnToRoot();
};

}  // namespace qf::buy
