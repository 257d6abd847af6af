/*
 * Builds the password form of a registration and moves on once a code has been sent. Each change
 * of the field leads to one length check that switches the clear icon and Next. Next sends a code
 * request, and a captcha answer sends it again by the same path. A successful reply stores the
 * password in the shared model and pushes the code step; a failure goes to the base class, which
 * may put up the captcha panel.
 */
#include "accountkit/ui/flow/RQASCommonFlowPwdSet.h"

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {
void RQASCommonFlowPwdSet::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    double width = b.width();
    // The icon and the eye come with the form, as on the login screen; only
    // the eye's image changes later, at each toggle.
    b.add("pwdImageView", std::make_shared<uikit::ImageView>(uikit::Rect{15, 112, 20, 20}))
        ->setImage(RQAS_imageNamed("sdk_pwd_enable"));
    // Leaves room on the right for the two icons: at a width of 375 the field spans 45 to 295, the
    // clear icon 300 to 320 and the eye 330 to 360.
    auto field = b.add("pwdTextField", std::make_shared<uikit::TextField>(uikit::Rect{45, 100, width - 125, 44}));
    field->placeholder = RQAS_kitText("请设置密码");
    field->secureTextEntry = true;
    b.add("delpwdButton", std::make_shared<uikit::ImageView>(uikit::Rect{width - 75, 112, 20, 20}));
    b.add("pwdSwitchButton", std::make_shared<uikit::Button>(uikit::Rect{width - 45, 112, 30, 20}))
        ->setImage(RQAS_imageNamed("sdk_pwdswitch"), uikit::Normal);
    b.add("separateLineView", std::make_shared<uikit::View>(uikit::Rect{15, 144, width - 30, 1}));
    b.add("pwdtipLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 150, width - 30, 20}))
        ->setText(RQAS_kitText("密码为6-16位字符"));
    b.add("nextstepButton", std::make_shared<uikit::Button>(uikit::Rect{15, 190, width - 30, 44}))
        ->setTitle(RQAS_kitText("下一步"));
    return b.finish();
  });
}

// Returns null when the step can't be built. The observer is added here and not in a constructor
// because it needs a weak pointer to a finished shared object.
std::shared_ptr<RQASCommonFlowPwdSet> RQASCommonFlowPwdSet::initFromNibWithModel(
    std::shared_ptr<RQASCommonFlowModel> model) {
  auto step = buildStep<RQASCommonFlowPwdSet>(std::move(model));
  if (!step) return nullptr;
  step->textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      std::weak_ptr<RQASCommonFlowPwdSet>(step), uikit::TextField::kTextDidChangeNotification, nullptr,
      [](RQASCommonFlowPwdSet& s, const platform::Notification& n) { s.textFieldDidChanged(n); });
  return step;
}

// An '@' in phoneNumber marks an e-mail address; an unset number counts as a phone.
bool RQASCommonFlowPwdSet::toEmail() const {
  return flowModel_->phoneNumber && flowModel_->phoneNumber->find('@') != std::string::npos;
}

void RQASCommonFlowPwdSet::viewDidLoad() {
  RQASCommonFlowStep::viewDidLoad();
  // The actions hold the step weakly: the step's own views keep them, and a strong pointer would
  // make a cycle that never frees it.
  auto weak = weakSelf<RQASCommonFlowPwdSet>();
  if (auto tip = pwdtipLabel()) tip->textColor = RQAS_colorWithRGBHex(0x6B6B6B);
  if (auto line = separateLineView()) line->backgroundColor = RQAS_colorWithRGBHex(0xE1E1E1);
  if (auto next = nextstepButton()) {
    RQAS_applyMainButtonLook(*next);
    next->setEnabled(false);
    next->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->nextStepBtnClick(); }, uikit::TouchUpInside);
  }
  if (auto field = pwdTextField()) field->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(weak.lock()));
  if (auto sw = pwdSwitchButton())
    sw->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->pwdswitchTapGesture(); }, uikit::TouchUpInside);
  if (auto del = delpwdButton()) {
    del->hidden = true;
    // In UIKit an image view ignores touches unless this is set, and the tap below would not fire.
    del->userInteractionEnabled = true;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->delpwdTapGesture(); });
    del->addGestureRecognizer(tap);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->cancelsTouchesInView = false;
  tap->addAction([weak](uikit::GestureRecognizer& g) {
    auto s = weak.lock();
    // A tap on the field itself must not dismiss the keyboard it has just called up.
    if (s && !RQAS_tapLandsOnTextField(g, *s->view())) s->viewSingleTap();
  });
  view()->addGestureRecognizer(tap);
  RQAS_recordEvent("page_Signup2_PV");
}

void RQASCommonFlowPwdSet::viewWillAppear(bool animated) {
  RQASCommonFlowStep::viewWillAppear(animated);
  makeNavigationBarTransparent();
}

// Password rules.

bool RQASCommonFlowPwdSet::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange, const std::string& replacement) {
  if (&field != pwdTextField().get()) return true;
  // Compares the whole replacement, so a typed space is refused while an erasure, whose
  // replacement is empty, goes through.
  return replacement != " ";
}

void RQASCommonFlowPwdSet::textFieldDidChanged(const platform::Notification& note) {
  udpateButtonStatusWithPwdTextField(static_cast<const uikit::TextField*>(note.sender));
}

// Lengths count UTF-16 units, so an emoji outside the basic plane counts as two. "abc12" has 5
// units and leaves Next off, "abc123" has 6 and turns it on, and a 17th unit turns it off again.
void RQASCommonFlowPwdSet::udpateButtonStatusWithPwdTextField(const uikit::TextField* field) {
  auto pwd = pwdTextField();
  // A change in another text field, such as the captcha panel's, must not touch these buttons.
  if (!pwd || field != pwd.get()) return;
  size_t units = uikit::utf16::toUtf16(pwd->text()).size();
  if (auto del = delpwdButton()) del->hidden = units == 0;
  if (auto next = nextstepButton()) next->setEnabled(units >= kMinLength && units <= kMaxLength);
}

void RQASCommonFlowPwdSet::delpwdTapGesture() {
  auto pwd = pwdTextField();
  if (!pwd) return;
  pwd->setText("");
  // Run by hand so that the icon and Next follow the emptied text without waiting for a change
  // notification.
  udpateButtonStatusWithPwdTextField(pwd.get());
}

void RQASCommonFlowPwdSet::pwdswitchTapGesture() {
  auto pwd = pwdTextField();
  if (!pwd) return;
  pwd->secureTextEntry = !pwd->secureTextEntry;
  pwd->becomeFirstResponder();
  if (auto sw = pwdSwitchButton())
    sw->setImage(RQAS_imageNamed(pwd->secureTextEntry ? "sdk_pwdswitch" : "sdk_pwdswitch_mingwen"), uikit::Normal);
}

void RQASCommonFlowPwdSet::viewSingleTap() { resignInput(); }

void RQASCommonFlowPwdSet::resignInput() {
  if (auto pwd = pwdTextField()) pwd->resignFirstResponder();
}

// Code request.

void RQASCommonFlowPwdSet::nextStepBtnClick() {
  RQAS_recordEvent("page_Signup2_click_nextstep");
  requestRegistrationCode();
}

void RQASCommonFlowPwdSet::requestCode(unsigned action, bool email) {
  // Drops a second tap while a request is out; once the code step is on top, the next test does
  // the same, so that step is not pushed twice.
  if (isProcessing_) return;
  if (auto nav = navigationController(); nav && std::dynamic_pointer_cast<RQASCommonFlowSMSVerify>(nav->topViewController()))
    return;
  isProcessing_ = true;
  auto self = std::static_pointer_cast<RQASCommonFlowPwdSet>(sharedController());
  // Both callbacks hold the step strongly, so it lives until the reply comes, even if the user has
  // left it.
  auto success = [self, email](const nlohmann::json&) {
    RQAS_recordEvent(email ? "page_Signup2_result_EmailSendSuccess" : "page_Signup2_result_SMSSendSuccess");
    self->isProcessing_ = false;
    self->removePicCaptchaView();
    auto pwd = self->pwdTextField();
    // The model must have the password before the code step is built on it: submitRegister there
    // reads it from the model.
    self->flowModel_->pwd = pwd ? pwd->text() : "";
    auto step = RQASCommonFlowSMSVerify::initFromNibWithModel(self->flowModel_);
    if (auto nav = self->navigationController(); step && nav) nav->push(step, true);
  };
  auto failure = [self, email](const std::optional<RQASError>& error, const nlohmann::json& code,
                               const std::string& message) {
    RQAS_recordEvent(email ? "page_Signup2_result_EmailSendFail" : "page_Signup2_result_SMSSendFail");
    self->isProcessing_ = false;
    self->codeRequestFailed(code, RQAS_failureText(error, message), true);
  };
  auto& manager = RQASUserManager::defaultUserManager();
  if (email) {
    manager.requestActivateCodeWithEmail(flowModel_->phoneNumber, action, flowModel_->captchaString,
                                         flowModel_->captchaId, success, failure);
  } else {
    manager.requestSMSCodeWithPhone(flowModel_->phoneNumber, action, flowModel_->captchaString, flowModel_->captchaId,
                                    success, failure);
  }
}

void RQASCommonFlowPwdSet::submitCaptchaString(const std::string& captcha) {
  flowModel_->captchaString = captcha;
  requestRegistrationCode();
}

void RQASCommonFlowPwdSet::viewWillMoveToSuperview(uikit::View* newSuperview) {
  // Frees the step to send again whenever the captcha panel is added or removed.
  isProcessing_ = false;
  RQASCommonFlowStep::viewWillMoveToSuperview(newSuperview);
}

}  // namespace qf::accountkit::ui
