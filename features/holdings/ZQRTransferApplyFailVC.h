#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::holdings {

// A transfer application the service refused, with its message when it
// gave one; left with the back button.
class ZQRTransferApplyFailVC : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kLayoutName = "ZQRTransferApplyFailVC";
  static constexpr const char* kDefaultSubtitle = "转让申请未能提交，请稍后再试";
  std::string className() const override { return "ZQRTransferApplyFailVC"; }
  static void registerLayout();

  // The subtitle; an empty message keeps the laid-out text.
  void loadMessageInfo(const std::string& message);
  void viewDidLoad() override;
  // The button stays without an effect.
  void btnAction(uikit::Button&) {}

  std::shared_ptr<uikit::ImageView> imageView;
  std::shared_ptr<uikit::Label> titleLab;
  std::shared_ptr<uikit::Label> subTitleLab;
  std::shared_ptr<uikit::Button> button;

 private:
  void showMessage();
  std::string message_;
};

}  // namespace qf::holdings
