/*
 * Declares a step that is both the screen and the delegate of its own password field. Views are
 * fetched by name from the loaded layout at each call and not stored, so callers test the result
 * for null. Both code requests, SMS and e-mail, run through one private method guarded by a single
 * busy flag.
 */
#pragma once

#include <memory>
#include <string>

#include "accountkit/ui/flow/RQASCommonFlowStep.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// The password of a new account: 6 to 16 characters, no typed space. Next
// asks for the registration code (by e-mail for an address, else by SMS)
// and, once it is sent, keeps the password in the flow model and opens the
// code step.
class RQASCommonFlowPwdSet : public RQASCommonFlowStep, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASCommonFlowPwdSet";
  // Both bounds are inclusive and count UTF-16 units; Next is enabled only between them.
  static constexpr size_t kMinLength = 6;
  static constexpr size_t kMaxLength = 16;

  // Use this and not a constructor: it also starts watching the field's text.
  static std::shared_ptr<RQASCommonFlowPwdSet> initFromNibWithModel(std::shared_ptr<RQASCommonFlowModel> model);
  static void registerLayout();
  std::string className() const override { return "RQASCommonFlowPwdSet"; }

  std::shared_ptr<uikit::Label> pwdtipLabel() const { return outlet<uikit::Label>("pwdtipLabel"); }
  std::shared_ptr<uikit::ImageView> pwdImageView() const { return outlet<uikit::ImageView>("pwdImageView"); }
  std::shared_ptr<uikit::TextField> pwdTextField() const { return outlet<uikit::TextField>("pwdTextField"); }
  std::shared_ptr<uikit::Button> pwdSwitchButton() const { return outlet<uikit::Button>("pwdSwitchButton"); }
  std::shared_ptr<uikit::View> separateLineView() const { return outlet<uikit::View>("separateLineView"); }
  std::shared_ptr<uikit::Button> nextstepButton() const { return outlet<uikit::Button>("nextstepButton"); }
  std::shared_ptr<uikit::ImageView> delpwdButton() const { return outlet<uikit::ImageView>("delpwdButton"); }
  // True from sending a request until its reply, or until the captcha panel comes or goes.
  bool isProcessing() const { return isProcessing_; }

  void nextStepBtnClick();
  void pwdswitchTapGesture();
  void delpwdTapGesture();
  void viewSingleTap();
  void requestSMS(unsigned action) { requestCode(action, false); }
  void requestEmailCode(unsigned action) { requestCode(action, true); }
  void textFieldDidChanged(const platform::Notification& note);
  // Does nothing unless the field passed in is the password field.
  void udpateButtonStatusWithPwdTextField(const uikit::TextField* field);

  void submitCaptchaString(const std::string& captcha) override;
  void viewWillMoveToSuperview(uikit::View* newSuperview) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& replacement) override;

 protected:
  void resignInput() override;

 private:
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    return layoutLoad().outlet<T>(name);
  }
  bool toEmail() const;
  void requestCode(unsigned action, bool email);
  // Passes action 0, as the resend of a registration code does in the code step.
  void requestRegistrationCode() { requestCode(0, toEmail()); }

  // Set only in requestCode, which returns at once while it is true.
  bool isProcessing_ = false;
  std::shared_ptr<platform::ObserverToken> textObserver_;
};

}  // namespace qf::accountkit::ui
