/*
 * Takes a typed account through a check and on to the next step. Text changes refresh the icon,
 * the Next button and the country entries; Next normalises the text and sends it to a number or an
 * e-mail check. In the SMS login a good reply leads to a code request and the code step, while
 * registration goes to the password step unless the account exists. `isProcessing_` spans this
 * chain and blocks a second start, and `flowModel_` carries the number and captcha onward. The
 * view must load first, since loading creates that model.
 */
#include "accountkit/ui/flow/RQASCommonFlowMobileFill.h"

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/base/RQASPhoneNumberNormaliser.h"
#include "accountkit/ui/flow/RQASCommonFlowPwdSet.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/flow/RQASSMSRegViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {
namespace {

// The two values lie either side of 750: against a competing constraint of that priority, a
// zero-width constraint yields at 749 and wins at 751.
constexpr float kShownPriority = 749;
constexpr float kCollapsedPriority = 751;

}  // namespace

void RQASCommonFlowMobileFill::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    // Frames are worked out from this width when the lambda runs, not at registration. At 375 the
    // number field spans 100 to 330 and the clear button starts at 335; the service button spans
    // 165 to 360, which leaves the 15 margin on the right.
    double width = b.width();
    b.add("sloganImageView", std::make_shared<uikit::ImageView>(uikit::Rect{(width - 120) / 2, 70, 120, 40}));
    b.add("sloganLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 115, width - 30, 20}))->textAlignment =
        uikit::TextAlignment::Center;
    b.add("mobileImageView", std::make_shared<uikit::ImageView>(uikit::Rect{15, 162, 20, 20}));
    auto flag = b.add("countryImageView", std::make_shared<uikit::ImageView>(uikit::Rect{45, 162, 24, 20}));
    auto more = b.add("moreCountryButton", std::make_shared<uikit::Button>(uikit::Rect{72, 162, 20, 20}));
    // Connected as outlets so that setCountryEntriesShown can collapse or restore the two views
    // later by changing priorities instead of adding and removing constraints.
    b.connect("countryImageViewZeroWidth", uikit::LayoutConstraint::size(flag, uikit::LayoutAttribute::Width, 0));
    b.connect("moreCountryButtonZeroWidth", uikit::LayoutConstraint::size(more, uikit::LayoutAttribute::Width, 0));
    b.add("phonenumberTextField", std::make_shared<uikit::TextField>(uikit::Rect{100, 150, width - 145, 44}))
        ->placeholder = RQAS_kitText("请输入手机号");
    b.add("delPhoneNumberButton", std::make_shared<uikit::Button>(uikit::Rect{width - 40, 162, 20, 20}))->setTitle("×");
    b.add("nextStepButton", std::make_shared<uikit::Button>(uikit::Rect{15, 220, width - 30, 44}))
        ->setTitle(RQAS_kitText("下一步"));
    auto tip = b.add("tipLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 276, 150, 20}));
    tip->setText(RQAS_kitText("点击下一步即表示同意"));
    tip->textColor = RQAS_colorWithRGBHex(0x999999);
    b.add("serviceButton", std::make_shared<uikit::Button>(uikit::Rect{165, 276, width - 180, 20}))
        ->setTitle(RQAS_kitText("服务条款细则及隐私政策"));
    b.add("smsImageView", std::make_shared<uikit::ImageView>(uikit::Rect{15, 320, 20, 20}));
    b.add("smsRegisterBtn", std::make_shared<uikit::Button>(uikit::Rect{40, 315, 150, 30}))
        ->setTitle(RQAS_kitText("发短信注册"));
    // The number must stay at the end of this text, because initializeUI underlines the label's
    // last units and not a searched-for number.
    b.add("kefuLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 360, width - 30, 20}))
        ->setText(RQAS_kitText("客服热线：") + platform::AppSettings::shared().accountKitHotline);
    return b.finish();
  });
}

std::shared_ptr<RQASCommonFlowMobileFill> RQASCommonFlowMobileFill::initFromNibWithType(long bizType,
                                                                                     unsigned presentationType) {
  auto step = buildFromNib<RQASCommonFlowMobileFill>();
  if (!step) return nullptr;
  // Both values have to be set before viewDidLoad runs: it derives the mode, the event names and
  // the right bar button from them.
  step->bizType_ = bizType;
  step->presentationType_ = presentationType;
  // The observer is given a weak pointer, so the registration does not keep a dismissed step
  // alive. The handler still has to compare senders, since other text fields post the same
  // notification.
  step->textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      std::weak_ptr<RQASCommonFlowMobileFill>(step), uikit::TextField::kTextDidChangeNotification, nullptr,
      [](RQASCommonFlowMobileFill& s, const platform::Notification& n) { s.textFieldDidChanged(n); });
  return step;
}

std::shared_ptr<RQASCommonFlowMobileFill> RQASCommonFlowMobileFill::presentViewControllerWithType(
    long bizType, unsigned presentationType, uikit::ViewController* from) {
  auto step = initFromNibWithType(bizType, presentationType);
  if (step) presentInNewNavigation(step, from);
  return step;
}

std::shared_ptr<RQASCountryCodeModel> RQASCommonFlowMobileFill::currentModel() const {
  if (currentModel_) return currentModel_;
  return RQAS_userManager().currentCountryCodeModel();
}

RQASCommonFlowMobileFill::Mode RQASCommonFlowMobileFill::mode() const {
  // Type 0 is the SMS login whatever the region; any other type counts as registration. The region
  // comes from the user manager and not from currentModel(), which supplies the code for
  // normalising.
  if (bizType_ == 0) return Mode::SmsLogin;
  return RQAS_userManager().region() == "CN" ? Mode::RegistrationCN : Mode::RegistrationElsewhere;
}

void RQASCommonFlowMobileFill::fillDefaultPhone(const std::string& phone) {
  // Stored before the checks, so a number given before the view exists is picked up by
  // initializeUI. An empty one is stored as well but leaves a field already on screen unchanged.
  defaultPhone_ = phone;
  if (!isViewLoaded() || phone.empty()) return;
  if (auto field = phonenumberTextField()) field->setText(phone);
  // Called directly because the text was set by code, not typed; without it the Next button, icon
  // and country entries would still describe the old text.
  updateForText();
}

// Building the view.

void RQASCommonFlowMobileFill::viewDidLoad() {
  RQASCommonFlowStep::viewDidLoad();
  // Presentation type 1 shows no right bar button, so the one the base step may have set up is
  // taken away after its viewDidLoad.
  if (presentationType_ == 1) navigationItem().setRightBarButtonItem(nullptr);
  initializeUI();
  RQAS_recordEvent(event("page_SMSlogin1_PV", "page_Signup1_PV"));
}

void RQASCommonFlowMobileFill::viewWillAppear(bool animated) {
  RQASCommonFlowStep::viewWillAppear(animated);
  makeNavigationBarTransparent();
}

void RQASCommonFlowMobileFill::initializeUI() {
  // The actions below capture this weak pointer. The step holds its views and they hold the
  // actions, so a strong capture would form a cycle and the step would not be freed.
  auto weak = weakSelf<RQASCommonFlowMobileFill>();
  auto field = phonenumberTextField();
  if (auto slogan = sloganImageView()) slogan->setImage(RQAS_imageNamed(RQAS_kitText("brand_logo")));
  if (auto next = nextStepButton()) {
    // Starts disabled to match an empty field; a default number below, or a later text change
    // through updateForText, enables it.
    next->setEnabled(false);
    RQAS_applyMainButtonLook(*next);
    next->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->nextStepBtnClick(); }, uikit::TouchUpInside);
  }
  if (auto service = serviceButton()) {
    service->setTitleColor(RQAS_colorWithRGBHex(0x0F93DE), uikit::Normal);
    auto tip = tipLabel();
    uikit::TextAttributes underlined;
    underlined.underline = true;
    // The underlined title takes the tip's colour so that the two read as one line; without a tip
    // label the same grey is used directly.
    underlined.color = tip ? tip->textColor : RQAS_colorWithRGBHex(0x999999);
    service->setAttributedTitle(uikit::AttributedString(service->currentTitle(), underlined), uikit::Normal);
    service->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->serviceBtnClick(); }, uikit::TouchUpInside);
  }
  if (defaultPhone_ && !defaultPhone_->empty() && field) {
    field->setText(*defaultPhone_);
    if (auto next = nextStepButton()) next->setEnabled(true);
  }
  if (field) field->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(weak.lock()));
  if (auto flag = countryImageView()) {
    // The flag comes from the user manager's current country, and with none set a bundled image
    // stands in, so the view is not left blank.
    if (auto model = RQAS_userManager().currentCountryCodeModel()) {
      uikit::ImageLoader::shared().loadImage(flag, model->countryFlag, nullptr, nullptr);
    } else {
      flag->setImage(RQAS_imageNamed("country_CHN"));
    }
  }
  Mode m = mode();
  // Registration outside "CN" also accepts an e-mail address, so it needs a keyboard with letters
  // and "@"; the other two modes work with numbers and get the phone pad.
  if (field) field->keyboardType = m == Mode::RegistrationElsewhere ? uikit::KeyboardType::EmailAddress : uikit::KeyboardType::PhonePad;
  if (auto icon = mobileImageView())
    icon->setImage(RQAS_imageNamed(m == Mode::RegistrationElsewhere ? "account_icon_disable" : "sdk_mobile_disable"));
  if (m == Mode::RegistrationElsewhere) {
    // The field is taken as empty at this point, and an empty text does not read as a number, so
    // the flag and its button start collapsed.
    setCountryEntriesShown(false);
    if (field) field->placeholder = RQAS_kitText("请输入手机号/邮箱");
  }
  if (auto flag = countryImageView()) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer& g) { if (auto s = weak.lock()) s->tapGesture(g); });
    flag->addGestureRecognizer(tap);
    // In UIKit, image views and labels take no touches by default, so without this the recogniser
    // would not fire; the hotline label below needs the same.
    flag->userInteractionEnabled = true;
  }
  if (auto more = moreCountryButton())
    more->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->showMoreCountry(); }, uikit::TouchUpInside);
  if (auto clear = outlet<uikit::Button>("delPhoneNumberButton"))
    clear->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->delPhoneNumberContent(); },
                     uikit::TouchUpInside);
  if (auto kefu = kefuLabel()) {
    kefu->textColor = RQAS_colorWithRGBHex(0x999999);
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer& g) { if (auto s = weak.lock()) s->tapGesture(g); });
    kefu->addGestureRecognizer(tap);
    kefu->userInteractionEnabled = true;
    uikit::AttributedString text(kefu->text());
    size_t units = text.length();
    // Capped so that the range cannot start before the text. A 5-unit prefix and a 12-unit number
    // make 17 units, giving start 5 and length 12; a text of 9 units is underlined whole.
    size_t underlined = std::min(units, kHotlineUnderlined);
    uikit::TextAttributes line;
    line.underline = true;
    text.addAttributes({units - underlined, underlined}, line);
    kefu->setAttributedText(text);
  }
  // Sending a message to register is offered in one mode alone; in the other two the icon, the
  // button and the hotline label are all hidden.
  bool smsEntry = m == Mode::RegistrationCN;
  if (auto sms = smsImageView()) {
    if (smsEntry) sms->setImage(RQAS_imageNamed("message_register_icon"));
    sms->hidden = !smsEntry;
  }
  if (auto smsReg = smsRegisterBtn()) {
    smsReg->setTitleColor(RQAS_colorWithRGBHex(0x00A0E9), uikit::Normal);
    smsReg->hidden = !smsEntry;
    smsReg->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->smsRegisterBtnClick(); },
                      uikit::TouchUpInside);
  }
  if (auto kefu = kefuLabel()) kefu->hidden = !smsEntry;

  // The later steps of the flow use this model without a null check, so checks and code requests
  // must not start before this has run. Empty captcha fields mean the first code request goes out
  // without a captcha.
  flowModel_ = std::make_shared<RQASCommonFlowModel>();
  flowModel_->bizType = bizType_;
  flowModel_->phoneNumber = "";
  flowModel_->captchaId = "";
  flowModel_->captchaString = "";
}

// Text.

void RQASCommonFlowMobileFill::setCountryEntriesShown(bool shown) {
  // Hiding alone would leave the gap in place, so the zero-width constraints change priority
  // together with the hidden flags. Both have to move in the same direction.
  for (const auto& c : {countryImageViewZeroWidth(), moreCountryButtonZeroWidth()})
    if (c) c->priority = shown ? kShownPriority : kCollapsedPriority;
  if (auto flag = countryImageView()) flag->hidden = !shown;
  if (auto more = moreCountryButton()) more->hidden = !shown;
}

void RQASCommonFlowMobileFill::textFieldDidChanged(const platform::Notification& note) {
  auto field = phonenumberTextField();
  // Compares addresses, so a change in another screen's field does not touch this step;
  // delPhoneNumberContent passes the field's raw pointer to satisfy this test.
  if (!field || note.sender != field.get()) return;
  updateForText();
}

void RQASCommonFlowMobileFill::updateForText() {
  auto field = phonenumberTextField();
  if (!field) return;
  // Spaces count as text here, since nothing is trimmed before the test.
  bool filled = !field->text().empty();
  bool elsewhere = mode() == Mode::RegistrationElsewhere;
  if (auto icon = mobileImageView()) {
    const char* image = elsewhere ? (filled ? "account_icon_enable" : "account_icon_disable")
                                  : (filled ? "sdk_mobile_enable" : "sdk_mobile_disable");
    icon->setImage(RQAS_imageNamed(image));
  }
  if (auto next = nextStepButton()) next->setEnabled(filled);
  // Evaluated at each change while the user types: "+" and "138" show the country entries, "a",
  // "138@" and an empty text hide them, because a country code is of no use to an e-mail address.
  if (elsewhere) setCountryEntriesShown(RQAS_readsAsPhoneNumber(field->text()));
}

void RQASCommonFlowMobileFill::delPhoneNumberContent() {
  auto field = phonenumberTextField();
  if (!field) return;
  field->setText("");
  // Setting the text by code does not count as typing in UIKit, so the change is posted by hand.
  // It then takes the same path as a keystroke, which disables Next and resets the icon.
  platform::NotificationCenter::defaultCenter().post(uikit::TextField::kTextDidChangeNotification,
                                                     std::shared_ptr<uikit::View>(field), nullptr, field.get());
}

void RQASCommonFlowMobileFill::resignInput() {
  if (auto field = phonenumberTextField()) field->resignFirstResponder();
}

// Next.

void RQASCommonFlowMobileFill::nextStepBtnClick() {
  // Drops taps while a check or code request is under way. The flag is set below, after the other
  // early returns, so that those cannot leave it stuck.
  if (isProcessing_) return;
  if (auto nav = navigationController()) {
    auto top = nav->topViewController();
    // Guards the time after the flag is cleared but the next step is already on top, where another
    // tap would push a second copy of it.
    if (bizType_ == 0 && std::dynamic_pointer_cast<RQASCommonFlowSMSVerify>(top)) return;
    if (bizType_ == 1 && std::dynamic_pointer_cast<RQASCommonFlowPwdSet>(top)) return;
  }
  isProcessing_ = true;
  RQAS_recordEvent(event("page_SMSlogin1_click_nextstep", "page_Signup1_click_nextstep"));
  auto field = phonenumberTextField();
  std::string text = field ? field->text() : "";
  // Trimming is off, so outer spaces reach the check. With code "0044", "7700" becomes "00447700";
  // with country "CN" and "0086", "+8613800" becomes "13800". A text with "@" goes on unchanged.
  if (text.find('@') == std::string::npos) text = RQAS_normalisedAccount(text, currentModel(), false);
  checkAccountInfo(text);
}

void RQASCommonFlowMobileFill::checkAccountInfo(const std::string& account) {
  // The callbacks hold the step strongly, so it lives until the reply has been handled even if the
  // user has closed it; the navigation pointer is therefore tested before a push.
  auto self = std::static_pointer_cast<RQASCommonFlowMobileFill>(sharedController());
  bool email = account.find('@') != std::string::npos;
  // The SMS login cannot send a code to an address, so this is refused without a request. No
  // callback will follow, hence the flag is cleared here.
  if (email && bizType_ == 0) {
    isProcessing_ = false;
    RQASToastView::showWithMessage(RQAS_kitText("请输入正确的手机号码"));
    RQAS_recordEvent("page_Signup1_result_phonewrong");
    return;
  }
  // One handler serves both checks; `email` travels with it because the two checks have different
  // codes for a malformed account.
  auto failure = [self, email](const std::optional<RQASError>& error, const nlohmann::json& code,
                               const std::string& message) { self->checkFailed(error, code, message, email); };
  if (email) {
    RQAS_userManager().checkEmail(
        account, [self, account](const nlohmann::json& reply) { self->emailChecked(account, reply); }, failure);
  } else {
    RQAS_userManager().checkMobileNumber(
        account, [self, account](const nlohmann::json& reply) { self->numberChecked(account, reply); }, failure);
  }
}

void RQASCommonFlowMobileFill::openPasswordStep(const std::string& account) {
  // The model is shared with the password step, not copied field by field, so leftovers of an
  // earlier captcha are wiped before it is handed over.
  flowModel_->phoneNumber = account;
  flowModel_->captchaId = "";
  flowModel_->captchaString = "";
  auto step = RQASCommonFlowPwdSet::initFromNibWithModel(flowModel_);
  if (auto nav = navigationController(); step && nav) nav->push(step, true);
}

void RQASCommonFlowMobileFill::numberChecked(const std::string& number, const nlohmann::json& reply) {
  auto bean = reply.is_object() ? reply.find("bean") : reply.end();
  // Guards the dereference of `bean` below: a reply that is no object, or whose "bean" is missing
  // or not an object, takes the error path.
  bool beanObject = reply.is_object() && bean != reply.end() && bean->is_object();
  if (RQAS_safeIntegerForKey(reply, "status") == 1 && beanObject) {
    if (bizType_ == 0) {
      // Unknown numbers are registered by the short login, so the code is
      // asked for whatever the check says; the flag stays until it answers.
      flowModel_->phoneNumber = number;
      requestSMS(3);
      return;
    }
    // Cleared before either outcome of registration, so the user can correct the number, or come
    // back from the password step and press Next again. Result 1 means the number is taken; any
    // other result opens that step.
    isProcessing_ = false;
    if (RQAS_safeIntegerForKey(*bean, "result") == 1) {
      RQAS_recordEvent("page_Signup1_result_phoneexist");
      RQASToastView::showWithMessage(RQAS_kitText("该手机号已注册珂垣帐号，请直接登录"));
      return;
    }
    openPasswordStep(number);
    return;
  }
  isProcessing_ = false;
  // Status 1 reached here means the bean was missing or malformed, which is reported as a format
  // error and not as a wrong number.
  if (RQAS_safeIntegerForKey(reply, "status") == 1) {
    RQASToastView::showWithMessage(RQAS_kitText("数据格式错误"));
    return;
  }
  // value() throws on JSON that is not an object, so such a reply is read as code 0, which does
  // not match the wrong-number code.
  if (RQAS_errorCodeValue(reply.is_object() ? reply.value("errorCode", nlohmann::json(0)) : nlohmann::json(0)) ==
      kWrongNumberCode) {
    RQASToastView::showWithMessage(RQAS_safeStringForKey(reply, "message"));
    RQAS_recordEvent("page_Signup1_result_phonewrong");
  }
}

void RQASCommonFlowMobileFill::emailChecked(const std::string& email, const nlohmann::json& reply) {
  auto bean = reply.is_object() ? reply.find("bean") : reply.end();
  bool beanObject = reply.is_object() && bean != reply.end() && bean->is_object();
  if (RQAS_safeIntegerForKey(reply, "status") == 1 && beanObject) {
    // Reached in registration alone, since checkAccountInfo turns addresses away in the SMS login;
    // that is why there is no code request here as in numberChecked.
    if (RQAS_safeIntegerForKey(*bean, "result") == 1) {
      RQASToastView::showWithMessage(RQAS_kitText("该邮箱已注册珂垣帐号，请直接登录"));
      RQAS_recordEvent("page_Signup1_result_emailexist");
    } else {
      openPasswordStep(email);
    }
  } else if (RQAS_safeIntegerForKey(reply, "status") == 1) {
    RQASToastView::showWithMessage(RQAS_kitText("数据格式错误"));
  } else if (RQAS_errorCodeValue(reply.is_object() ? reply.value("errorCode", nlohmann::json(0))
                                                    : nlohmann::json(0)) == kWrongEmailCode) {
    RQASToastView::showWithMessage(RQAS_safeStringForKey(reply, "message"));
    RQAS_recordEvent("page_Signup1_result_emailwrong");
  }
  // Placed after the branches because every one of them ends the check, unlike the number path,
  // where a code request may follow.
  isProcessing_ = false;
}

void RQASCommonFlowMobileFill::checkFailed(const std::optional<RQASError>& error, const nlohmann::json& code,
                                           const std::string& message, bool email) {
  // Each code counts for its own check only: 1011 on an e-mail check, or 1005 on a number check,
  // falls through to the general error toast. The matching cases show the service's own message.
  int64_t value = RQAS_errorCodeValue(code);
  if (!email && value == kWrongNumberCode) {
    RQASToastView::showWithMessage(message);
    RQAS_recordEvent("page_Signup1_result_phonewrong");
  } else if (email && value == kWrongEmailCode) {
    RQASToastView::showWithMessage(message);
    RQAS_recordEvent("page_Signup1_result_emailwrong");
  } else {
    RQASToastView::showWithMessage(RQAS_failureText(error, message), RQASToastTypeError);
  }
  isProcessing_ = false;
}

// Code request and captcha.

void RQASCommonFlowMobileFill::requestSMS(unsigned action) {
  auto self = std::static_pointer_cast<RQASCommonFlowMobileFill>(sharedController());
  // Everything sent comes from the model, so the number must have been stored first. On success
  // the captcha view is removed before the code step is pushed over this one.
  RQAS_userManager().requestSMSCodeWithPhone(
      flowModel_->phoneNumber, action, flowModel_->captchaString, flowModel_->captchaId,
      [self](const nlohmann::json&) {
        self->isProcessing_ = false;
        self->removePicCaptchaView();
        auto step = RQASCommonFlowSMSVerify::initFromNibWithModel(self->flowModel_);
        if (auto nav = self->navigationController(); step && nav) nav->push(step, true);
      },
      [self](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        // Cleared before the failure is handed on, so Next works again whatever that handling
        // shows.
        self->isProcessing_ = false;
        self->codeRequestFailed(code, RQAS_failureText(error, message), false);
      });
}

void RQASCommonFlowMobileFill::submitCaptchaString(const std::string& captcha) {
  // Stored first because requestSMS reads the captcha from the model. Type 0 repeats the action
  // used by numberChecked, type 1 uses action 0, and other types send nothing.
  flowModel_->captchaString = captcha;
  if (bizType_ == 0) {
    requestSMS(3);
  } else if (bizType_ == 1) {
    requestSMS(0);
  }
}

// Side exits.

void RQASCommonFlowMobileFill::showMoreCountry() {
  RQAS_recordEvent(event("page_SMSlogin1_click_flag", "page_Signup1_click_flag"));
  auto self = std::static_pointer_cast<RQASCommonFlowMobileFill>(sharedController());
  auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
      RQAS_userManager().continentCountryCodes(), [self](const std::shared_ptr<RQASCountryCodeModel>& chosen) {
        if (!chosen) return;
        auto current = self->currentModel();
        // Countries are compared by id, not by pointer, so picking the current one again neither
        // reloads the flag nor writes to the user manager.
        if (current && current->countryId == chosen->countryId) return;
        // Kept here and also given to the user manager: this step normalises with its own choice,
        // while other readers get it from there.
        self->currentModel_ = chosen;
        if (auto flag = self->countryImageView())
          uikit::ImageLoader::shared().loadImage(flag, chosen->countryFlag, nullptr, nullptr);
        RQAS_userManager().setCurrentCountryCodeModel(chosen);
      });
  if (chooser) presentInNewNavigation(chooser, this);
}

void RQASCommonFlowMobileFill::tapGesture(uikit::GestureRecognizer& recognizer) {
  auto v = recognizer.view();
  // Both recognisers end here, so the view decides. The null test matters because a missing outlet
  // is null as well and would otherwise equal a missing view.
  if (v && v == countryImageView()) {
    showMoreCountry();
  } else if (v && v == kefuLabel()) {
    callHotline();
  }
}

void RQASCommonFlowMobileFill::callHotline() {
  uikit::Application::shared().openURL("tel:" + platform::AppSettings::shared().accountKitHotline);
}

void RQASCommonFlowMobileFill::serviceBtnClick() {
  RQAS_recordEvent(event("page_SMSlogin1_click_TNC", "page_Signup1_click_TNC"));
  auto page = RQASUserProtocolViewController::make();
  if (auto nav = navigationController(); page && nav) nav->push(page, true);
}

void RQASCommonFlowMobileFill::smsRegisterBtnClick() {
  // The event belongs to the registration page, so the type is tested even though the button is
  // hidden in the SMS login.
  if (bizType_ == 1) RQAS_recordEvent("page_Signup1_click_SMSsignup");
  auto page = RQASSMSRegViewController::make();
  if (auto nav = navigationController(); page && nav) nav->push(page, true);
}

}  // namespace qf::accountkit::ui
