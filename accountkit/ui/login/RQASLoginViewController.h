/*
 * Login screen controller that looks its views up by name in the loaded layout, while members keep
 * the captcha, the chosen country, the overlays and the observer tokens. A tap in the partner
 * panel runs an argument-free action; the social network ones hand the user manager a success
 * block that closes the screen and a failure block that leaves it open. Face login comes back
 * through two notifications, which lead to a phone check or a binding check, and a bound account
 * is loaded, saved and announced before the kit closes. Blocks owned by child views hold the
 * controller weakly, success blocks given to the manager hold it strongly.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"
#include "accountkit/service/RQASError.h"
#include "accountkit/service/RQUserModel.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "accountkit/ui/login/RQASIntegratedThirdPartyEntranceView.h"
#include "accountkit/ui/login/RQASLoginGuideView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// The kit's entry screen: account and password (and an image captcha when
// the service asks for one), with ways on to the SMS login, registration,
// password recovery and the country chooser. A password login ends with
// dismissSelf, so the host's `completion` runs.
class RQASLoginViewController : public RQASBaseViewController, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASLoginViewController";
  static constexpr size_t kPasswordMaxLength = 16;
  static constexpr double kCaptchaRowHeight = 46;
  static constexpr double kCaptchaRowDuration = 1.0;
  static constexpr double kBusyTurnSeconds = 2.0;
  // The two priorities sit on either side of 750: a constraint at 749 yields to a conflicting one
  // at 750, and one at 751 beats it. Keep them on opposite sides if either changes.
  static constexpr float kShownPriority = 749;
  static constexpr float kCollapsedPriority = 751;
  // The service's refusal codes this screen routes.
  static constexpr int64_t kAccountAtRiskCode = 1114;
  static constexpr int64_t kAccountFrozenCode = 1003;
  static constexpr int64_t kCaptchaRequiredCode = 1035;
  // Written as true to the standard user defaults just before the guide goes up, so the mark
  // outlives the process. Renaming the key leaves the marks already stored behind under the old
  // name.
  static constexpr const char* kGuideShownKey = "RQAS_LoginSDK_LoginGuide_FirstTimeStart";

  RQASLoginViewController();
  std::string className() const override { return "RQASLoginViewController"; }
  static void registerLayout();

  // Presents a new login screen in a new kit navigation; type 1 removes the
  // close button.
  static std::shared_ptr<RQASLoginViewController> presentViewControllerWithPresentationType(unsigned type,
                                                                                           uikit::ViewController* from);

  // 1: no close button. Set before the view loads.
  unsigned presentationType = 0;
  // Returns a reference to the member, so a later captcha changes what the caller sees; copy it if
  // it must survive a refresh. No value is distinct from an empty id.
  const std::optional<std::string>& captchaId() const { return captchaId_; }
  // The chosen country, else the user manager's current one.
  std::shared_ptr<RQASCountryCodeModel> currentModel() const;

  // This and the accessors below resolve the view anew on each call, by a string that must match
  // the name in the layout. A renamed outlet therefore still compiles and shows up only at run
  // time.
  std::shared_ptr<uikit::TextField> accountTextField() const { return outlet<uikit::TextField>("accountTextField"); }
  std::shared_ptr<uikit::TextField> passwordTextField() const { return outlet<uikit::TextField>("passwordTextField"); }
  std::shared_ptr<uikit::TextField> captchaTextField() const { return outlet<uikit::TextField>("captchaTextField"); }
  std::shared_ptr<uikit::ImageView> accountImageView() const { return outlet<uikit::ImageView>("accountImageView"); }
  std::shared_ptr<uikit::ImageView> pwdImageView() const { return outlet<uikit::ImageView>("pwdImageView"); }
  std::shared_ptr<uikit::ImageView> captchaImageView() const { return outlet<uikit::ImageView>("captchaImageView"); }
  std::shared_ptr<uikit::ImageView> countryImageView() const { return outlet<uikit::ImageView>("countryImageView"); }
  std::shared_ptr<uikit::Button> moreCountryBtn() const { return outlet<uikit::Button>("moreCountryBtn"); }
  std::shared_ptr<uikit::LayoutConstraint> countryImageViewZeroWidth() const {
    return outlet<uikit::LayoutConstraint>("countryImageViewZeroWidth");
  }
  std::shared_ptr<uikit::LayoutConstraint> moreCountryBtnZeroWidth() const {
    return outlet<uikit::LayoutConstraint>("moreCountryBtnZeroWidth");
  }
  std::shared_ptr<uikit::Button> pwdSwitchBtn() const { return outlet<uikit::Button>("pwdSwitchBtn"); }
  std::shared_ptr<uikit::View> captchaContainer() const { return outlet<uikit::View>("captchaContainer"); }
  std::shared_ptr<uikit::LayoutConstraint> captchaHeight() const { return outlet<uikit::LayoutConstraint>("captchaHeight"); }
  std::shared_ptr<uikit::Button> captchaButton() const { return outlet<uikit::Button>("captchaButton"); }
  std::shared_ptr<uikit::ActivityIndicatorView> captchaIndicator() const {
    return outlet<uikit::ActivityIndicatorView>("captchaIndicator");
  }
  std::shared_ptr<uikit::Button> loginButton() const { return outlet<uikit::Button>("loginButton"); }
  std::shared_ptr<uikit::Button> smsLoginButton() const { return outlet<uikit::Button>("smsLoginButton"); }
  std::shared_ptr<uikit::Button> thirdPartyButton() const { return outlet<uikit::Button>("thirdPartyButton"); }
  std::shared_ptr<uikit::Label> errorHintLabel() const { return outlet<uikit::Label>("errorHintLabel"); }
  std::shared_ptr<uikit::ImageView> logoImageView() const { return outlet<uikit::ImageView>("logoImageView"); }
  std::shared_ptr<uikit::ScrollView> scrollView() const { return outlet<uikit::ScrollView>("scrollView"); }

  void loginAction();
  void smsLoginAction();
  void registerAction();
  void forgetPasswordAction();
  void showPasswordAction();
  void showMoreCountryAction();
  // Shares refreshCaptcha with the other callers, so a tap on the captcha has no separate loading
  // path.
  void captchaAction() { refreshCaptcha(); }
  void singleTapAction();
  void tapGesture(uikit::GestureRecognizer& recognizer);

  // Whether any partner entry exists for the kit's region and registrations.
  bool presentThirdParty() const;
  // Whether the first-start guide of the face login is due.
  bool guideDue() const;

  bool captchaRowShown() const;
  void showCaptchaView(bool show, bool animated);
  void refreshCaptcha();
  void textfieldDidChange(const platform::Notification& note);

  // Partner, face-login and guide entries.
  void thirdPartyAction();
  // The partner actions take no arguments and return nothing because thirdPartyAction stores them
  // in one table of member pointers. Changing one signature breaks that table.
  void qqAction();
  void wechatAction();
  void weiboAction();
  void facebookAction();
  void twitterAction();
  void googleAction();
  // Fits the same table but does not use the manager's success and failure blocks: it presents the
  // screen supplied by the partner SDK.
  void superIDAction();
  void verifyMobileNotify(const platform::Notification& note);
  // Takes the JSON object rather than the notification so that checkBindingToken can call it
  // directly with a phone number when the face account is not bound.
  void verifyMobileDic(const nlohmann::json& info);
  void checkBindingNotify(const platform::Notification& note);
  // The token drives the binding check; the phone is carried along for the case where the account
  // turns out to be unbound, and may be empty.
  void checkBindingToken(const std::string& token, const std::string& phone);
  // Does nothing unless guideDue() holds, and records the guide as shown before building it.
  void presentGuideViewWithSuperIDIfNeed();
  // The newest partner panel and the guide, once made.
  const std::shared_ptr<RQASIntegratedThirdPartyEntranceView>& thirdView() const { return thirdView_; }
  const std::shared_ptr<RQASLoginGuideView>& guideView() const { return guideView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& replacement) override;
  bool textFieldShouldReturn(uikit::TextField& field) override;

 private:
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    // Goes through layoutLoad() on each lookup instead of caching pointers, so the accessors need
    // no fields to keep in step with the layout. T has to be the type the layout gives that name.
    return layoutLoad().outlet<T>(name);
  }
  // For blocks and observers that the controller itself keeps, directly or through a child view; a
  // strong pointer there would form a cycle and the screen would never be freed.
  std::weak_ptr<RQASLoginViewController> weakSelf();
  void loginSucceeded(const std::shared_ptr<RQUserModel>& user);
  void loginFailed(const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message);
  void offerFingerprintLogin(const std::shared_ptr<RQUserModel>& user);
  void finishLogin();
  void setBusy(bool busy);
  void setCountryEntriesShown(bool shown);
  void showFlag(const std::shared_ptr<RQASCountryCodeModel>& model);
  void resignFields();
  void pushMobileFill(long bizType, const std::optional<std::string>& phone);
  void observePartnerNotifications();
  // The returned block owns the controller, so the screen stays alive until the manager lets go of
  // the block.
  RQASUserManager::UserBlock partnerSuccess();
  RQASFailureBlock partnerFailure();
  // Both values are checked before any request is made, so callers may pass what the reply held,
  // even empty text.
  void loginBoundFaceAccount(const std::string& uid, const std::string& ssoToken);
  // Closes the kit without the host's block.
  void closeKitQuietly();

  std::optional<std::string> captchaId_;
  std::shared_ptr<uikit::Image> captchaImage_;
  std::shared_ptr<RQASCountryCodeModel> currentModel_;
  std::shared_ptr<platform::ObserverToken> textObserver_;
  // Owned here as well as by the view tree. Since the panel and the guide each hold a block that
  // refers back to this controller, those blocks must capture it weakly.
  std::shared_ptr<RQASIntegratedThirdPartyEntranceView> thirdView_;
  std::shared_ptr<RQASLoginGuideView> guideView_;
  // Set together by observePartnerNotifications; a second call replaces both tokens.
  std::shared_ptr<platform::ObserverToken> verifyMobileObserver_, checkBindingObserver_;
};

}  // namespace qf::accountkit::ui
