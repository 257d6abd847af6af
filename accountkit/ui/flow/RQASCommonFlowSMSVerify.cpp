/*
 * Takes the code that was sent and submits it by the flow's type. An unseen text field receives
 * the typing; its delegate call copies each character into a label, and the labels, not the field,
 * are the code that is submitted. Type 0 closes the kit after login, type 1 moves to the profile
 * screen, and type 2 goes on to a binding, either straight away or when a notification arrives. A
 * failed submit empties the places for a new try, while a code request that needs a captcha goes
 * through the base class's panel.
 */
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASAccountMasker.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/partners/PartnerSdks.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::accountkit::ui {
namespace {

// Grey marks an empty place and blue a filled one; the resend button uses the same pair for
// disabled and enabled.
const uikit::Color kEmptyPlace = RQAS_colorWithRGBHex(0xA0A0A0);
const uikit::Color kFilledPlace = RQAS_colorWithRGBHex(0x0F93DE);

// place("numLabel", 3) gives "numLabel3"; the layout and the getters share it so that the names
// agree.
std::string place(const char* prefix, size_t n) { return prefix + std::to_string(n); }

}  // namespace

void RQASCommonFlowSMSVerify::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    double width = b.width();
    b.add("tipLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 90, width - 30, 20}))
        ->setText(RQAS_kitText("短信验证码已发送至您的手机"));
    b.add("phoneLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 115, width - 30, 24}));
    // Six equal cells with a gap of 10: at a width of 375 a cell is 57.5, a label 47.5, and the
    // third starts at 15 + 2 * 57.5 = 130.
    double cell = (width - 30) / kCodeLength;
    for (size_t i = 1; i <= kCodeLength; ++i) {
      double x = 15 + cell * static_cast<double>(i - 1);
      b.add(place("numLabel", i), std::make_shared<uikit::Label>(uikit::Rect{x, 160, cell - 10, 40}))->textAlignment =
          uikit::TextAlignment::Center;
      b.add(place("underlineView", i), std::make_shared<uikit::View>(uikit::Rect{x, 202, cell - 10, 1}));
    }
    b.add("retryLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 230, 150, 20}))
        ->setText(RQAS_kitText("如未收到短信"));
    b.add("retryButton", std::make_shared<uikit::Button>(uikit::Rect{width - 135, 225, 120, 30}))
        ->setTitle(RQAS_kitText("重新获取"));
    return b.finish();
  });
}

std::shared_ptr<RQASCommonFlowSMSVerify> RQASCommonFlowSMSVerify::initFromNibWithModel(
    std::shared_ptr<RQASCommonFlowModel> model) {
  auto step = buildStep<RQASCommonFlowSMSVerify>(std::move(model));
  if (!step) return nullptr;
  // Only a binding step waits for the binding; one notification must not
  // start a binding on every code step still alive.
  if (step->flowModel_->bizType == 2)
    step->bindingObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<RQASCommonFlowSMSVerify>(step), kRQASSuperIDBindingNotification, nullptr,
        [](RQASCommonFlowSMSVerify& s, const platform::Notification& n) { s.bindingNotify(n); });
  return step;
}

RQASCommonFlowSMSVerify::~RQASCommonFlowSMSVerify() { stopObservingBinding(); }

// Places are counted from 1, while the field's positions start at 0.
std::shared_ptr<uikit::Label> RQASCommonFlowSMSVerify::numLabel(size_t n) const {
  return outlet<uikit::Label>(place("numLabel", n));
}

std::shared_ptr<uikit::View> RQASCommonFlowSMSVerify::underlineView(size_t n) const {
  return outlet<uikit::View>(place("underlineView", n));
}

bool RQASCommonFlowSMSVerify::toEmail() const {
  return flowModel_->phoneNumber && flowModel_->phoneNumber->find('@') != std::string::npos;
}

// Can be called repeatedly: the first call drops the token and later ones find null. Several paths
// end the wait for a binding, and each calls it.
void RQASCommonFlowSMSVerify::stopObservingBinding() {
  if (bindingObserver_) bindingObserver_->remove();
  bindingObserver_.reset();
}

void RQASCommonFlowSMSVerify::didMoveToParent(uikit::ViewController* parent) {
  RQASCommonFlowStep::didMoveToParent(parent);
  // A null parent means the step has left its navigation controller, so no binding should start
  // from it.
  if (!parent) stopObservingBinding();
}

void RQASCommonFlowSMSVerify::viewDidDisappear(bool animated) {
  RQASCommonFlowStep::viewDidDisappear(animated);
  auto nav = navigationController();
  // Another screen pushed on top also makes this view disappear; the observer stays as long as the
  // navigation controller is still presented.
  if (!nav || !nav->presentingViewController()) stopObservingBinding();
}

// Set-up.

void RQASCommonFlowSMSVerify::viewDidLoad() {
  RQASCommonFlowStep::viewDidLoad();
  initializeUI();
  auto self = std::static_pointer_cast<RQASCommonFlowSMSVerify>(sharedController());
  view()->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<RQASCommonFlowSMSVerify> weak = self;
  tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->popKeyboard(); });
  view()->addGestureRecognizer(tap);
  // A binding step asks for its code itself. The other types start with resending disabled and the
  // countdown running; for a registration, the password step has just had the code sent.
  if (bizType() == 2) {
    requestSMS(3);
  } else {
    if (auto retry = retryButton()) retry->setEnabled(false);
    verifyTimer_ = RQASRegVerifyTimer::instanceWithIdentifier(std::to_string(bizType()));
    verifyTimer_->setCountDownButton(retryButton());
    verifyTimer_->startCountDown();
    // The strong pointer keeps the step alive until the delay is over.
    platform::RunLoop::main().postAfter(kKeyboardDelay, [self] { self->popKeyboard(); });
  }
  RQAS_recordEvent(bizType() == 0 ? "page_SMSlogin2_PV" : "page_Signup3_PV");
}

void RQASCommonFlowSMSVerify::initializeUI() {
  if (auto tip = tipLabel()) tip->textColor = RQAS_colorWithRGBHex(0x6B6B6B);
  if (auto phone = phoneLabel()) phone->textColor = RQAS_colorWithRGBHex(0x424242);
  for (size_t i = 1; i <= kCodeLength; ++i) {
    if (auto label = numLabel(i)) label->textColor = RQAS_colorWithRGBHex(0x424242);
    if (auto line = underlineView(i)) line->backgroundColor = kEmptyPlace;
  }
  if (auto retry = retryLabel()) retry->textColor = kEmptyPlace;
  if (auto retry = retryButton()) {
    retry->setTitleColor(kFilledPlace, uikit::Normal);
    retry->setTitleColor(kEmptyPlace, uikit::Disabled);
    auto weak = weakSelf<RQASCommonFlowSMSVerify>();
    retry->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->retryBtnClick(); }, uikit::TouchUpInside);
  }
  if (toEmail()) {
    if (auto tip = tipLabel()) tip->setText(RQAS_kitText("邮件验证码已发送至您的邮箱"));
    if (auto retry = retryLabel()) retry->setText(RQAS_kitText("如未收到邮件"));
  }
  if (auto phone = phoneLabel()) phone->setText(RQAS_maskedDestination(flowModel_->phoneNumber.value_or("")));
  // Must come after the e-mail texts: the last setText decides the tip shown.
  if (bizType() == 2) {
    if (auto phone = phoneLabel()) phone->hidden = true;
    if (auto tip = tipLabel()) tip->setText(RQAS_kitText("请绑定您的手机"));
  }
}

void RQASCommonFlowSMSVerify::viewWillAppear(bool animated) {
  RQASCommonFlowStep::viewWillAppear(animated);
  makeNavigationBarTransparent();
}

// Code entry.

void RQASCommonFlowSMSVerify::popKeyboard() {
  if (!inputTextField_) {
    // One point of clear text: on screen for the keyboard, unseen by the user,
    // who reads the six labels instead.
    inputTextField_ = std::make_shared<uikit::TextField>(uikit::Rect{0, 0, 1, 1});
    inputTextField_->textColor = uikit::Color{0, 0, 0, 0};
    inputTextField_->keyboardType = uikit::KeyboardType::NumberPad;
    inputTextField_->accessibilityIdentifier = "inputTextField";
    inputTextField_->setDelegate(
        std::static_pointer_cast<uikit::TextField::Delegate>(weakSelf<RQASCommonFlowSMSVerify>().lock()));
    view()->addSubview(inputTextField_);
  }
  if (!inputTextField_->isFirstResponder()) inputTextField_->becomeFirstResponder();
}

void RQASCommonFlowSMSVerify::resignKeyboard() {
  if (inputTextField_) inputTextField_->resignFirstResponder();
}

// Runs before the field's text changes, as UIKit's delegate call does, and mirrors the change into
// the labels. Typing the fourth character gives location 3 and length 0: label 4 gets it and its
// line turns blue. Erasing it gives location 3, length 1 and an empty replacement: the label
// empties and the line turns grey.
bool RQASCommonFlowSMSVerify::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range,
                                                     const std::string& replacement) {
  if (&field != inputTextField_.get()) return true;
  size_t p = range.location;
  // Six characters fill positions 0 to 5; a seventh at 6 is refused, so no label 7 is looked up.
  if (p >= kCodeLength) return false;
  if (auto label = numLabel(p + 1)) label->setText(replacement);
  if (auto line = underlineView(p + 1)) line->backgroundColor = range.length == 0 ? kFilledPlace : kEmptyPlace;
  // Only a character typed at the sixth place completes the code; erasing it
  // leaves five characters, which are not worth sending.
  if (p == kCodeLength - 1 && !replacement.empty()) {
    // Label six is already set at this point, so the submit below reads the whole code. A type
    // other than 0, 1 or 2 submits nothing.
    if (bizType() == 0 || bizType() == 2) {
      submitLogin();
    } else if (bizType() == 1) {
      submitRegister();
    }
  }
  return true;
}

// Reads the labels, because on the sixth character the field still holds only five.
std::string RQASCommonFlowSMSVerify::getSmsCode() const {
  std::string code;
  for (size_t i = 1; i <= kCodeLength; ++i)
    if (auto label = numLabel(i)) code += label->text();
  return code;
}

void RQASCommonFlowSMSVerify::clearSmsCode() {
  for (size_t i = 1; i <= kCodeLength; ++i) {
    if (auto label = numLabel(i)) label->setText("");
    if (auto line = underlineView(i)) line->backgroundColor = kEmptyPlace;
  }
  // The field must be emptied along with the labels: with six characters left in it, the next one
  // typed would come at location 6 and be refused.
  if (inputTextField_) inputTextField_->setText("");
}

// Submits.

void RQASCommonFlowSMSVerify::closeKit() {
  // Comes before the dismissal, so a late notification can't start a binding on a closing screen.
  stopObservingBinding();
  if (auto nav = navigationController()) nav->dismiss(true, nullptr);
}

// Serves types 0 and 2, which differ only after the login succeeds. The captcha values are taken
// from the model as they stand.
void RQASCommonFlowSMSVerify::submitLogin() {
  auto self = std::static_pointer_cast<RQASCommonFlowSMSVerify>(sharedController());
  RQAS_userManager().regLoginWithPhone(
      flowModel_->phoneNumber, getSmsCode(), flowModel_->captchaString, flowModel_->captchaId,
      [self](std::shared_ptr<RQUserModel> user) {
        RQAS_recordEvent("page_SMSlogin2_result_loginsucess");
        if (self->bizType() == 0) {
          RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
          self->closeKit();
        } else if (self->bizType() == 2) {
          self->resignKeyboard();
          RQASToastView::showActivityIndicatorWithMessage(RQAS_kitText("正在加载中"));
          // A user already registered with SuperID can be bound with the token at hand; otherwise
          // the account is created first and the binding goes on from bindingNotify.
          if (RQAS_userManager().registerInSuperID()) {
            self->binding(RQAS_userManager().superIDToken().value_or(""));
          } else {
            self->createFaceLoginUser(user);
          }
        }
      },
      [self](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_failureText(error, message), RQASToastTypeError);
        self->clearSmsCode();
      });
}

// The result goes to the user manager, the SDK's delegate, not to this step. The step must still
// be observing at this point, because the notification is what carries the binding on.
void RQASCommonFlowSMSVerify::createFaceLoginUser(const std::shared_ptr<RQUserModel>& user) {
  auto sdk = platform::partners::PartnerSdks::installed().superID;
  std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate = RQASUserManager::sharedPointer();
  if (!sdk) {
    // No SDK to ask: answer as an SDK that failed, so the binding still ends.
    platform::partners::SuperIDLoginResult failed;
    failed.errorCode = -1;
    RQASUserManager::defaultUserManager().onSuperIDUserCreated(failed);
    return;
  }
  sdk->createUserWithSsoToken(user ? user->ssoToken.value_or("") : "", delegate);
}

void RQASCommonFlowSMSVerify::submitRegister() {
  RQASToastView::showActivityIndicatorWithMessage("");
  auto self = std::static_pointer_cast<RQASCommonFlowSMSVerify>(sharedController());
  RQAS_userManager().registerWithAccount(
      flowModel_->phoneNumber, flowModel_->pwd, getSmsCode(),
      [self](std::shared_ptr<RQUserModel>) {
        if (self->bizType() == 1) RQAS_recordEvent("page_Signup3_result_SignupSuccess");
        RQASToastView::showWithMessage(RQAS_kitText("注册成功"), RQASToastTypeSuccess);
        auto profile = RQASUserInfoModifyViewController::initWithType(1);
        if (auto nav = self->navigationController(); profile && nav) nav->push(profile, true);
      },
      [self](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_failureText(error, message), RQASToastTypeError);
        self->clearSmsCode();
      });
}

// Face-login binding.

void RQASCommonFlowSMSVerify::bindingNotify(const platform::Notification& note) {
  // One notification, one binding.
  stopObservingBinding();
  // Without a token there is nothing to bind, so the kit closes with no message.
  if (note.userInfo.is_object() && note.userInfo.contains("accessToken")) {
    binding(RQAS_safeStringForKey(note.userInfo, "accessToken"));
  } else {
    closeKit();
  }
}

// Stops observing first, since the login path gets here without passing bindingNotify, and a
// notification could then start a second binding. Either outcome shows a message and closes the
// kit.
void RQASCommonFlowSMSVerify::binding(const std::string& accessToken) {
  stopObservingBinding();
  auto self = std::static_pointer_cast<RQASCommonFlowSMSVerify>(sharedController());
  RQAS_userManager().bindQuorAndThirdWithType(
      kFaceLoginPartnerType, std::nullopt, accessToken, RQAS_userManager().ssoToken(),
      [self](const nlohmann::json& reply) {
        auto bean = reply.is_object() ? reply.find("bean") : reply.end();
        // The iterator is read only after the end test. A reply that arrives is not yet a success:
        // its "bean" must be an object whose "result" is 1, or the errorCode and message of the
        // reply are shown.
        if (reply.is_object() && bean != reply.end() && bean->is_object() && RQAS_safeIntegerForKey(*bean, "result") == 1) {
          RQASToastView::showWithMessage(RQAS_kitText("三方绑定成功"));
        } else {
          RQASToastView::showWithMessage(RQAS_kitText("三方绑定失败") + ",errorCode:" +
                                         std::to_string(RQAS_safeIntegerForKey(reply, "errorCode")) +
                                         ",message:" + RQAS_safeStringForKey(reply, "message"));
        }
        self->closeKit();
      },
      [self](const std::optional<RQASError>&, const nlohmann::json& code, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_kitText("三方绑定失败") + ",errorCode:" + RQAS_textValue(code) +
                                       ",message:" + message);
        self->closeKit();
      });
}

// Code requests.

void RQASCommonFlowSMSVerify::requestSMS(unsigned action) { requestCode(action, false); }

void RQASCommonFlowSMSVerify::requestEmailCode(unsigned action) { requestCode(action, true); }

// Shared by the first request of a binding, by resends and by captcha answers. The event names
// depend on route and type: e-mail is tested first, then type 0 has its own pair, and the other
// types share the page_Signup3 names.
void RQASCommonFlowSMSVerify::requestCode(unsigned action, bool email) {
  auto self = std::static_pointer_cast<RQASCommonFlowSMSVerify>(sharedController());
  bool login = bizType() == 0;
  const char* sent = email ? "page_Signup3_result_EmailSendSuccess"
                           : (login ? "page_SMSlogin2_result_SMSSendSuccess" : "page_Signup3_result_SMSSendSuccess");
  const char* failed = email ? "page_Signup3_result_EmailSendFail"
                             : (login ? "page_SMSlogin2_result_SMSSendFail" : "page_Signup3_result_SMSSendFail");
  auto success = [self, sent, email](const nlohmann::json&) {
    RQAS_recordEvent(sent);
    self->removePicCaptchaView();
    // Type 2 has no timer, so its resend button gets no countdown.
    if (self->verifyTimer_) self->verifyTimer_->startCountDown();
    RQASToastView::showWithMessage(RQAS_kitText(email ? "激活码已发至您邮箱" : "短信已发至您手机"));
  };
  auto failure = [self, failed](const std::optional<RQASError>& error, const nlohmann::json& code,
                                const std::string& message) {
    RQAS_recordEvent(failed);
    if (auto retry = self->retryButton()) retry->setEnabled(true);
    self->codeRequestFailed(code, RQAS_failureText(error, message), true);
  };
  if (email) {
    RQAS_userManager().requestActivateCodeWithEmail(flowModel_->phoneNumber, action, flowModel_->captchaString,
                                           flowModel_->captchaId, success, failure);
  } else {
    RQAS_userManager().requestSMSCodeWithPhone(flowModel_->phoneNumber, action, flowModel_->captchaString,
                                      flowModel_->captchaId, success, failure);
  }
}

// Types 0 and 2 resend by SMS with action 3; a registration uses action 0 and picks e-mail or SMS
// by the address.
void RQASCommonFlowSMSVerify::retryBtnClick() {
  if (bizType() == 0 || bizType() == 2) {
    RQAS_recordEvent("page_SMSlogin2_click_resend");
    requestSMS(3);
  } else if (bizType() == 1) {
    RQAS_recordEvent("page_Signup3_click_resend");
    requestCode(0, toEmail());
  }
}

void RQASCommonFlowSMSVerify::submitCaptchaString(const std::string& captcha) {
  flowModel_->captchaString = captcha;
  if (bizType() == 0 || bizType() == 2) {
    requestSMS(3);
  } else if (bizType() == 1) {
    requestCode(0, toEmail());
  }
}

void RQASCommonFlowSMSVerify::viewWillMoveToSuperview(uikit::View* newSuperview) {
  RQASCommonFlowStep::viewWillMoveToSuperview(newSuperview);
  // A null superview means the captcha panel is leaving; opening it took the keyboard away, so the
  // code field gets it back.
  if (!newSuperview) popKeyboard();
}

}  // namespace qf::accountkit::ui
