#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit
namespace qf::session {
class ZQRSingleFiled;
}

namespace qf::holdings {

class ZQRTransferShortMsSendView;

// The code box of a transfer application: the number the code went to, the
// code field with its countdown at the right end, and "确定", which hands
// the typed code to `codeInfoBlock` and tells the action 1. Only its close
// button dismisses it; a tap beside it does nothing.
class ZQRTransferApplyShortMsSendBox : public ui::InfoBox {
 public:
  static constexpr int64_t kCloseTag = 1;
  static constexpr int64_t kConfirmTag = 2;
  static constexpr double kMargin = 17;

  static std::shared_ptr<ZQRTransferApplyShortMsSendBox> initWithAction(std::function<void(int)> action) {
    return make<ZQRTransferApplyShortMsSendBox>(std::move(action));
  }
  std::string className() const override { return "ZQRTransferApplyShortMsSendBox"; }
  void initBox(std::function<void(int)> action) override;

  double selfWidth() const override { return 268; }
  double selfHeight() const override { return 180; }
  // A fifth of the screen down, 50 points higher on the smallest screens.
  double offHeight() const override;

  // Shows the box with a 60-second countdown.
  void show() override;
  void showWithCount(int64_t seconds);
  void hiden() override;
  void hidenSelf() { hiden(); }
  void btnClick(const uikit::Button& button);

  const std::string& phoneNumber() const { return phoneNumber_; }
  void setPhoneNumber(const std::string& phone);

  std::shared_ptr<session::ZQRSingleFiled> filed;
  std::shared_ptr<ZQRTransferShortMsSendView> msSendView;
  std::function<void(const std::string& code)> codeInfoBlock;
  std::shared_ptr<uikit::Label> infoLabel;
  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::View> imagePlace;
  std::shared_ptr<uikit::Button> closeButton;
  std::shared_ptr<uikit::Button> confirmButton;

 private:
  std::string phoneNumber_;
};

}  // namespace qf::holdings
