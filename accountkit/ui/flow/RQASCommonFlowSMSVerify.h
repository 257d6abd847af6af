/*
 * Declares the code step as a screen that is also the delegate of its unseen input field. The flow
 * type in the shared model decides what is submitted, what a resend asks for and whether the step
 * observes the binding notification. The binding observer is the state to watch: it exists only
 * while a type 2 step may still start a binding, and a path that ends that must drop it.
 */
#pragma once

#include <array>
#include <memory>
#include <string>

#include "accountkit/service/RQUserModel.h"
#include "accountkit/ui/flow/RQASCommonFlowStep.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// The six-character code step. The sixth character typed submits: an SMS
// login (type 0), a registration (type 1), or an SMS login followed by the
// face-login binding (type 2). A resend waits for the countdown.
class RQASCommonFlowSMSVerify : public RQASCommonFlowStep, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASCommonFlowSMSVerify";
  // One label and one underline per character, numbered 1 to 6.
  static constexpr size_t kCodeLength = 6;
  // Wait before the keyboard is called up after loading, for types other than 2.
  static constexpr double kKeyboardDelay = 0.5;
  static constexpr unsigned kFaceLoginPartnerType = 21;

  static std::shared_ptr<RQASCommonFlowSMSVerify> initFromNibWithModel(std::shared_ptr<RQASCommonFlowModel> model);
  static void registerLayout();
  ~RQASCommonFlowSMSVerify() override;
  std::string className() const override { return "RQASCommonFlowSMSVerify"; }

  std::shared_ptr<uikit::Label> tipLabel() const { return outlet<uikit::Label>("tipLabel"); }
  std::shared_ptr<uikit::Label> phoneLabel() const { return outlet<uikit::Label>("phoneLabel"); }
  // place runs from 1 to kCodeLength.
  std::shared_ptr<uikit::Label> numLabel(size_t place) const;
  std::shared_ptr<uikit::View> underlineView(size_t place) const;
  std::shared_ptr<uikit::Label> retryLabel() const { return outlet<uikit::Label>("retryLabel"); }
  std::shared_ptr<uikit::Button> retryButton() const { return outlet<uikit::Button>("retryButton"); }
  // Null until popKeyboard first runs.
  const std::shared_ptr<uikit::TextField>& inputTextField() const { return inputTextField_; }
  // Null before the view loads, and throughout for type 2.
  const std::shared_ptr<RQASRegVerifyTimer>& verifyTimer() const { return verifyTimer_; }
  bool observesBinding() const { return bindingObserver_ != nullptr; }

  void requestSMS(unsigned action);
  void requestEmailCode(unsigned action);
  void submitLogin();
  void submitRegister();
  void binding(const std::string& accessToken);
  void bindingNotify(const platform::Notification& note);
  // Joins the labels' texts; shorter than six characters while places are empty.
  std::string getSmsCode() const;
  void clearSmsCode();
  void popKeyboard();
  void resignKeyboard();
  void retryBtnClick();

  void submitCaptchaString(const std::string& captcha) override;
  void viewWillMoveToSuperview(uikit::View* newSuperview) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didMoveToParent(uikit::ViewController* parent) override;
  void viewDidDisappear(bool animated) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& replacement) override;

 protected:
  // Called by the base class before the captcha panel goes up.
  void resignInput() override { resignKeyboard(); }

 private:
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    return layoutLoad().outlet<T>(name);
  }
  // -1 without a model matches none of the types, so nothing is submitted or resent.
  long bizType() const { return flowModel_ ? flowModel_->bizType : -1; }
  bool toEmail() const;
  void initializeUI();
  void requestCode(unsigned action, bool email);
  void closeKit();
  void stopObservingBinding();
  void createFaceLoginUser(const std::shared_ptr<RQUserModel>& user);

  std::shared_ptr<uikit::TextField> inputTextField_;
  std::shared_ptr<RQASRegVerifyTimer> verifyTimer_;
  // Set only for type 2; null once a binding has begun or the step is left.
  std::shared_ptr<platform::ObserverToken> bindingObserver_;
};

}  // namespace qf::accountkit::ui
