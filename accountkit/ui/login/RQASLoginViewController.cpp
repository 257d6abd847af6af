/*
 * Runs the password login screen, from its layout of named widgets to the login request and its
 * outcomes. viewDidLoad wires the widgets, and text changes then drive the icons, the country
 * chooser and the login button. loginAction checks the fields and sends them with the captcha id
 * kept by refreshCaptcha. loginSucceeded offers fingerprint login before the screen goes, while
 * loginFailed chooses between a toast, a captcha and alerts that lead to other screens. Widget
 * callbacks hold the screen weakly; those of a running login hold it strongly.
 */
#include "accountkit/ui/login/RQASLoginViewController.h"

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASFingerprintOffer.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/base/RQASPhoneNumberNormaliser.h"
#include "accountkit/ui/flow/RQASCommonFlowMobileFill.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/web/RQASFindPasswordViewController.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {
// The names given here are the ones the outlets are looked up by, so renaming a widget means
// changing its lookup as well. viewDidLoad skips a widget it cannot find, which makes a mismatch
// silent.
void RQASLoginViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    double width = b.width();
    auto scroll = b.add("scrollView", std::make_shared<uikit::ScrollView>(b.root()->bounds()));
    b.add("logoImageView", std::make_shared<uikit::ImageView>(uikit::Rect{(width - 120) / 2, 60, 120, 40}), scroll);
    auto field = [&](const std::string& name, uikit::Rect frame, const char* placeholder,
                     const std::shared_ptr<uikit::View>& parent) {
      auto f = b.add(name, std::make_shared<uikit::TextField>(frame), parent);
      f->placeholder = RQAS_kitText(placeholder);
      return f;
    };
    auto icon = [&](const std::string& name, double y, const std::shared_ptr<uikit::View>& parent) {
      b.add(name, std::make_shared<uikit::ImageView>(uikit::Rect{15, y + 12, 20, 20}), parent);
    };

    // Account row: flag and chooser, then the field.
    icon("accountImageView", 130, scroll);
    auto flag = b.add("countryImageView", std::make_shared<uikit::ImageView>(uikit::Rect{45, 142, 24, 20}), scroll);
    auto more = b.add("moreCountryBtn", std::make_shared<uikit::Button>(uikit::Rect{72, 142, 20, 20}), scroll);
    // Both constraints ask for a width of 0 for good; setCountryEntriesShown changes their
    // priority, not their constant, to collapse or show the flag and the chooser button.
    b.connect("countryImageViewZeroWidth", uikit::LayoutConstraint::size(flag, uikit::LayoutAttribute::Width, 0));
    b.connect("moreCountryBtnZeroWidth", uikit::LayoutConstraint::size(more, uikit::LayoutAttribute::Width, 0));
    auto account = field("accountTextField", {100, 130, width - 115, 44}, "手机号/邮箱/用户名", scroll);
    account->keyboardType = uikit::KeyboardType::EmailAddress;
    account->returnKeyType = uikit::ReturnKeyType::Next;

    icon("pwdImageView", 180, scroll);
    auto password = field("passwordTextField", {45, 180, width - 95, 44}, "密码", scroll);
    password->secureTextEntry = true;
    password->returnKeyType = uikit::ReturnKeyType::Done;
    b.add("pwdSwitchBtn", std::make_shared<uikit::Button>(uikit::Rect{width - 45, 192, 30, 20}), scroll);

    auto row = b.add("captchaContainer", std::make_shared<uikit::View>(uikit::Rect{0, 230, width, kCaptchaRowHeight}), scroll);
    // showCaptchaView drives this constraint between 0 and kCaptchaRowHeight.
    b.connect("captchaHeight", uikit::LayoutConstraint::size(row, uikit::LayoutAttribute::Height, kCaptchaRowHeight));
    icon("captchaImageView", 0, row);
    field("captchaTextField", {45, 0, width - 175, 44}, "验证码", row)->returnKeyType = uikit::ReturnKeyType::Done;
    b.add("captchaButton", std::make_shared<uikit::Button>(uikit::Rect{width - 115, 3, 100, 40}), row);
    auto spinner = b.add("captchaIndicator",
                         std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray), row);
    // Centred over the captcha button: that spans width - 115 to width - 15 and 3 to 43, so both
    // centres lie at width - 65 and 23.
    spinner->setFrame({{width - 75, 13}, {20, 20}});
    spinner->hidden = true;

    auto button = [&](const std::string& name, uikit::Rect frame, const char* title) {
      b.add(name, std::make_shared<uikit::Button>(frame), scroll)->setTitle(RQAS_kitText(title));
    };
    button("loginButton", {15, 296, width - 30, 44}, "登录");
    button("smsLoginButton", {15, 350, 140, 30}, "短信验证码登录");
    button("forgetPasswordButton", {width - 115, 350, 100, 30}, "忘记密码");
    button("registerButton", {(width - 120) / 2, 400, 120, 30}, "注册新帐号");
    button("thirdPartyButton", {(width - 120) / 2, 440, 120, 30}, "合作方登录");
    b.add("errorHintLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 276, width - 30, 18}), scroll);
    // The three containers share one frame, and viewDidLoad hides them.
    for (const char* name : {"qqContainer", "wechatContainer", "weiboContainer"})
      b.add(name, std::make_shared<uikit::View>(uikit::Rect{0, 480, 60, 60}), scroll);
    return b.finish();
  });
}

// Registers the layout on first use, so that it exists before initWithNib is called on the new
// screen.
RQASLoginViewController::RQASLoginViewController() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
}

std::shared_ptr<RQASLoginViewController> RQASLoginViewController::presentViewControllerWithPresentationType(
    unsigned type, uikit::ViewController* from) {
  auto screen = std::make_shared<RQASLoginViewController>();
  screen->initWithNib();
  // Set before the screen is presented, because viewDidLoad reads it.
  screen->presentationType = type;
  presentInNewNavigation(screen, from);
  return screen;
}

// For callbacks that the screen's own widgets keep: a shared pointer there would make the screen
// own itself through its buttons. The screen must already be held by a shared pointer.
std::weak_ptr<RQASLoginViewController> RQASLoginViewController::weakSelf() {
  return std::static_pointer_cast<RQASLoginViewController>(sharedController());
}

// A country chosen on this screen wins over the user manager's current one. The result can be null
// when neither is set, and showFlag allows for that.
std::shared_ptr<RQASCountryCodeModel> RQASLoginViewController::currentModel() const {
  if (currentModel_) return currentModel_;
  return RQAS_userManager().currentCountryCodeModel();
}

// Loading.

void RQASLoginViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  // Type 1 gets no right bar button. This follows the base class's loading so that an item set
  // there is cleared too.
  if (presentationType == 1) navigationItem().setRightBarButtonItem(nullptr);
  auto weak = weakSelf();

  if (auto login = loginButton()) {
    // Stays disabled until textfieldDidChange sees text in a field.
    login->setEnabled(false);
    RQAS_applyMainButtonLook(*login);
    login->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->loginAction(); }, uikit::TouchUpInside);
  }
  if (auto partner = thirdPartyButton()) {
    partner->setTitleColor(RQAS_colorWithRGBHex(0x00A0E9), uikit::Normal);
    partner->setTitle(RQAS_kitText("合作方登录"));
  }
  // Binds a button, by its layout name, to a member function without arguments. The action locks
  // the weak pointer first, so a tap that arrives after the screen is gone does nothing.
  auto wire = [this, weak](const char* name, void (RQASLoginViewController::*action)()) {
    if (auto b = outlet<uikit::Button>(name))
      b->addAction([weak, action](uikit::Control&) { if (auto s = weak.lock()) ((*s).*action)(); },
                   uikit::TouchUpInside);
  };
  wire("smsLoginButton", &RQASLoginViewController::smsLoginAction);
  wire("registerButton", &RQASLoginViewController::registerAction);
  wire("forgetPasswordButton", &RQASLoginViewController::forgetPasswordAction);
  wire("pwdSwitchBtn", &RQASLoginViewController::showPasswordAction);
  wire("moreCountryBtn", &RQASLoginViewController::showMoreCountryAction);
  wire("captchaButton", &RQASLoginViewController::captchaAction);
  wire("thirdPartyButton", &RQASLoginViewController::thirdPartyAction);
  observePartnerNotifications();

  // The row starts out collapsed, without animation, and returns when the server asks for a
  // captcha.
  showCaptchaView(false, false);
  if (auto hint = errorHintLabel()) hint->hidden = true;
  if (auto flag = countryImageView()) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer& g) { if (auto s = weak.lock()) s->tapGesture(g); });
    flag->addGestureRecognizer(tap);
    flag->userInteractionEnabled = true;
    showFlag(RQAS_userManager().currentCountryCodeModel());
  }
  if (auto background = view()) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    // Lets touches go on to the buttons under the finger; this recognizer is there just to put the
    // keyboard away.
    tap->cancelsTouchesInView = false;
    tap->addAction([weak](uikit::GestureRecognizer& g) {
      auto s = weak.lock();
      if (!s) return;
      // A tap on a text field is left alone, or the keyboard would close as the user moves between
      // fields.
      if (!RQAS_tapLandsOnTextField(g, *s->view())) s->singleTapAction();
    });
    background->addGestureRecognizer(tap);
  }
  for (const char* name : {"qqContainer", "wechatContainer", "weiboContainer"})
    if (auto v = outlet<uikit::View>(name)) v->hidden = true;
  if (auto sms = smsLoginButton()) sms->hidden = RQAS_userManager().region() != "CN";
  // Hidden when no partner is available, since the panel would then open with an empty row.
  if (auto partner = thirdPartyButton()) partner->hidden = !presentThirdParty();
  for (const auto& field : {accountTextField(), passwordTextField(), captchaTextField()})
    if (field) field->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(weak.lock()));
  if (auto icon = accountImageView()) icon->setImage(RQAS_imageNamed("account_icon_disable"));
  if (auto icon = pwdImageView()) icon->setImage(RQAS_imageNamed("sdk_pwd_disable"));
  if (auto icon = captchaImageView()) icon->setImage(RQAS_imageNamed("captcha_icon_disable"));
  if (auto sw = pwdSwitchBtn()) sw->setImage(RQAS_imageNamed("sdk_pwdswitch"), uikit::Normal);
  // The flag and chooser stay out of sight until the account text reads as a phone number.
  setCountryEntriesShown(false);

  // The null sender subscribes to text changes from any field, including other screens' fields, so
  // textfieldDidChange has to filter by sender.
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak, uikit::TextField::kTextDidChangeNotification, nullptr,
      [](RQASLoginViewController& s, const platform::Notification& n) { s.textfieldDidChange(n); });
  RQAS_recordEvent("page_login_PV");
  presentGuideViewWithSuperIDIfNeed();
}

void RQASLoginViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  // The picture's name is itself looked up among the kit texts, so the logo can change with them.
  if (auto logo = logoImageView()) logo->setImage(RQAS_imageNamed(RQAS_kitText("brand_logo")));
  makeNavigationBarTransparent();
}

bool RQASLoginViewController::presentThirdParty() const {
  // The button shows exactly when the panel would list someone.
  return !RQASIntegratedThirdPartyEntranceView::activeThirdLoginKeys().empty();
}

// Three things must hold: the region is "CN", the face login id is not blank, and the shown flag
// is unset or false. This reads the flag without setting it.
bool RQASLoginViewController::guideDue() const {
  if (RQAS_userManager().region() != "CN" || RQAS_isBlankString(RQAS_userManager().partnerKeys().superIDAppId)) return false;
  return !platform::UserDefaults::standard().boolForKey(kGuideShownKey).value_or(false);
}

// Typing.

void RQASLoginViewController::setCountryEntriesShown(bool shown) {
  // Hiding the views alone would leave their width in the row, so the zero-width constraints
  // change priority along with them.
  for (const auto& c : {countryImageViewZeroWidth(), moreCountryBtnZeroWidth()})
    if (c) c->priority = shown ? kShownPriority : kCollapsedPriority;
  if (auto flag = countryImageView()) flag->hidden = !shown;
  if (auto more = moreCountryBtn()) more->hidden = !shown;
}

void RQASLoginViewController::textfieldDidChange(const platform::Notification& note) {
  auto account = accountTextField(), password = passwordTextField(), captcha = captchaTextField();
  uikit::TextField* edited = nullptr;
  // Matches the sender by address against this screen's three fields. A notification from any
  // other field leaves edited null and is ignored.
  for (const auto& f : {account, password, captcha})
    if (f && note.sender == f.get()) edited = f.get();
  if (!edited) return;
  bool filled = !edited->text().empty();
  if (edited == account.get()) {
    // Judged again on each change, so an account that begins as digits and turns into an e-mail
    // address loses the flag as soon as it stops reading as a phone number.
    setCountryEntriesShown(RQAS_readsAsPhoneNumber(edited->text()));
    if (auto icon = accountImageView())
      icon->setImage(RQAS_imageNamed(filled ? "account_icon_enable" : "account_icon_disable"));
  } else if (edited == password.get()) {
    if (auto icon = pwdImageView()) icon->setImage(RQAS_imageNamed(filled ? "sdk_pwd_enable" : "sdk_pwd_disable"));
  } else if (captchaRowShown()) {
    if (auto icon = captchaImageView())
      icon->setImage(RQAS_imageNamed(filled ? "captcha_icon_enable" : "captcha_icon_disable"));
  }
  // Only the edited field counts here; the login checks the others.
  if (auto login = loginButton()) login->setEnabled(filled);
}

bool RQASLoginViewController::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range,
                                                     const std::string& replacement) {
  // The length limit applies to the password alone; other fields accept any edit.
  if (&field != passwordTextField().get()) return true;
  size_t now = uikit::utf16::toUtf16(field.text()).size();
  // Lengths are in UTF-16 units, so an emoji outside the basic plane counts as two. Capping the
  // removed part at the current length keeps the unsigned subtraction from wrapping. Replacing 3
  // of 10 units with 5 gives 10 - 3 + 5 = 12, which is then held against the limit.
  size_t removed = std::min(range.length, now);
  size_t after = now - removed + uikit::utf16::toUtf16(replacement).size();
  return after <= kPasswordMaxLength;
}

// Return walks from account to password, then to the captcha if its row is shown, and the last
// field starts the login. showCaptchaView keeps the password field's return key in step with this
// path.
bool RQASLoginViewController::textFieldShouldReturn(uikit::TextField& field) {
  if (&field == accountTextField().get()) {
    if (auto password = passwordTextField()) password->becomeFirstResponder();
  } else if (&field == passwordTextField().get()) {
    if (captchaRowShown()) {
      if (auto captcha = captchaTextField()) captcha->becomeFirstResponder();
    } else {
      loginAction();
    }
  } else if (&field == captchaTextField().get()) {
    loginAction();
  }
  return true;
}

void RQASLoginViewController::showPasswordAction() {
  auto field = passwordTextField();
  if (!field) return;
  field->secureTextEntry = !field->secureTextEntry;
  RQAS_adaptCursor(*field);
  if (auto sw = pwdSwitchBtn())
    sw->setImage(RQAS_imageNamed(field->secureTextEntry ? "sdk_pwdswitch" : "sdk_pwdswitch_mingwen"), uikit::Normal);
}

void RQASLoginViewController::resignFields() {
  for (const auto& f : {accountTextField(), captchaTextField(), passwordTextField()})
    if (f) f->resignFirstResponder();
}

void RQASLoginViewController::singleTapAction() { resignFields(); }

// Captcha row.

bool RQASLoginViewController::captchaRowShown() const {
  // A layout without the row counts as not shown, so loginAction then asks for no captcha.
  auto row = captchaContainer();
  return row && !row->hidden;
}

void RQASLoginViewController::showCaptchaView(bool show, bool animated) {
  auto row = captchaContainer();
  // Leaves early when the row is already in the wanted state: hidden being the opposite of show
  // means there is nothing to change.
  if (!row || row->hidden != show) return;
  row->hidden = !show;
  if (auto password = passwordTextField())
    password->returnKeyType = show ? uikit::ReturnKeyType::Next : uikit::ReturnKeyType::Done;
  auto height = captchaHeight();
  // The animation block holds the views weakly, so a running animation does not keep a closed
  // screen's views alive.
  std::weak_ptr<uikit::View> weakRow = row;
  std::weak_ptr<uikit::View> weakRoot = view();
  uikit::ViewAnimation::animate(
      animated ? kCaptchaRowDuration : 0, 0, uikit::ViewAnimation::BeginFromCurrentState,
      [weakRow, weakRoot, height, show] {
        if (height) height->setConstant(show ? kCaptchaRowHeight : 0);
        if (auto r = weakRow.lock()) r->alpha = show ? 1 : 0;
        // Laying out inside the block makes the new height part of the animation; otherwise the
        // rows below would jump at the next layout pass.
        if (auto root = weakRoot.lock()) root->layoutIfNeeded();
      },
      nullptr);
}

// Fetches a new captcha. The button goes blank and the spinner runs until one of the callbacks
// ends the wait; both failure paths, a refused request and unreadable image data, go through the
// failed closure.
void RQASLoginViewController::refreshCaptcha() {
  auto spinner = captchaIndicator();
  auto button = captchaButton();
  if (spinner) {
    spinner->hidden = false;
    spinner->startAnimating();
  }
  if (button) button->setBackgroundImage(nullptr, uikit::Normal);
  auto weak = weakSelf();
  // Holds the spinner itself, so it can be stopped even if the screen has gone in the meantime.
  auto stop = [spinner] {
    if (!spinner) return;
    spinner->stopAnimating();
    spinner->hidden = true;
  };
  // A fetch that fails puts the image back: it still belongs to the id kept.
  auto failed = [weak, button, stop](const std::string& text) {
    RQASToastView::showWithMessage(text, RQASToastTypeError);
    stop();
    if (auto s = weak.lock(); s && button) button->setBackgroundImage(s->captchaImage_, uikit::Normal);
  };
  RQAS_userManager().requestCaptchaSuccess(
      [weak, button, stop, failed](const std::optional<std::string>& id, const std::vector<uint8_t>& bytes) {
        auto image = RQAS_captchaImage(bytes);
        // Checked before anything is stored, so bad image data leaves the previous image and id in
        // place.
        if (!image) {
          failed(RQAS_kitText("图片数据格式错误"));
          return;
        }
        stop();
        auto s = weak.lock();
        if (!s) return;
        // Image and id change together, because loginAction sends captchaId_ with the text the
        // user read from this image.
        s->captchaImage_ = image;
        if (button) button->setBackgroundImage(image, uikit::Normal);
        s->captchaId_ = id;
      },
      [failed](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        // The error's own description stands in when the server sent no message.
        failed(message.empty() && error ? error->description : message);
      });
}

// Login.

void RQASLoginViewController::setBusy(bool busy) {
  auto login = loginButton();
  if (!login) return;
  // Busy is shown by the selected state and a turning image. Touches are switched off through
  // userInteractionEnabled because textfieldDidChange controls the enabled state, and typing
  // during a request would turn it back on.
  login->setSelected(busy);
  login->userInteractionEnabled = !busy;
  if (busy) {
    RQAS_infiniteRotateWithDuration(*login->imageView(), kBusyTurnSeconds);
  } else {
    // The name has to match the key under which RQAS_infiniteRotateWithDuration adds its
    // animation, or the image goes on turning.
    login->imageView()->layer()->removeAnimation("rotate");
  }
}

void RQASLoginViewController::loginAction() {
  RQAS_recordEvent("page_login_result_loginfail");
  auto account = accountTextField(), password = passwordTextField(), captcha = captchaTextField();
  std::string accountText = account ? account->text() : "";
  std::string passwordText = password ? password->text() : "";
  std::string captchaText = captcha ? captcha->text() : "";
  // The checks run from the top field down, and the first gap shows its prompt and ends the
  // attempt before anything is sent. They are needed because the button is enabled by the last
  // edited field alone.
  if (accountText.empty()) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入帐号"), RQASToastTypePrompt);
    return;
  }
  if (passwordText.empty()) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入密码"), RQASToastTypePrompt);
    return;
  }
  if (captchaText.empty() && captchaRowShown()) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入验证码"), RQASToastTypePrompt);
    return;
  }
  setBusy(true);
  // A strong pointer, unlike in the widget actions: the callbacks use the screen without a check,
  // so it has to live until the request is answered.
  auto self = std::static_pointer_cast<RQASLoginViewController>(sharedController());
  RQAS_userManager().loginWithAccount(
      RQAS_normalisedAccount(accountText, currentModel(), true), passwordText, captchaText, captchaId_,
      [self](std::shared_ptr<RQUserModel> user) { self->loginSucceeded(user); },
      [self](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        self->loginFailed(error, code, message);
      });
}

void RQASLoginViewController::finishLogin() {
  dismissSelf();
  RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
}

void RQASLoginViewController::loginSucceeded(const std::shared_ptr<RQUserModel>& user) {
  RQAS_recordEvent("page_login_result_loginsuccess");
  resignFields();
  auto self = std::static_pointer_cast<RQASLoginViewController>(sharedController());
  // The button stays busy: the screen is going away.
  RQAS_offerFingerprintLogin(this, user, [self](bool answered) {
    if (answered) {
      self->dismissSelf();
    } else {
      self->finishLogin();
    }
  });
}

void RQASLoginViewController::loginFailed(const std::optional<RQASError>& error, const nlohmann::json& code,
                                          const std::string& message) {
  RQAS_recordEvent("page_login_result_loginfail");
  // Done before the branches, so the button can be used again whichever way the failure is
  // handled.
  setBusy(false);
  std::string text = message.empty() && error ? error->description : message;
  auto weak = weakSelf();
  switch (RQAS_errorCodeValue(code)) {
    // Confirming leads to the phone step with type 0, the one SMS login uses, with the trimmed
    // account text filled in. Cancelling stays on this screen.
    case kAccountAtRiskCode: {
      resignFields();
      auto alert = std::make_shared<RQASMixAlertObject>();
      alert->showAlertViewFrom(
          this, "", RQAS_kitText("您的帐号存在风险，为了您的帐号安全，请您进行安全验证"), RQAS_kitText("取消"),
          [] { RQASToastView::showWithMessage(RQAS_kitText("登录失败"), RQASToastTypeSuccess); }, RQAS_kitText("确定"),
          [weak] {
            // The screen may be gone by the time the alert is answered.
            auto s = weak.lock();
            if (!s) return;
            auto account = s->accountTextField();
            s->pushMobileFill(0, RQAS_stringByTrimmingSpace(account ? account->text() : ""));
          });
      return;
    }
    // Confirming opens the password recovery page through the same path as the forgotten-password
    // button, so its event is recorded as well. Cancelling just closes the alert.
    case kAccountFrozenCode: {
      auto alert = std::make_shared<RQASMixAlertObject>();
      alert->showAlertViewFrom(this, RQAS_kitText("您的帐号已经被冻结"), RQAS_kitText("请点击解冻，重置密码后登录"),
                               RQAS_kitText("取消"), [] {}, RQAS_kitText("解冻"), [weak] {
                                 if (auto s = weak.lock()) s->forgetPasswordAction();
                               });
      return;
    }
    // The row opens if it was closed, and a new image is fetched in either case, so a second
    // answer with this code also brings a fresh captcha.
    case kCaptchaRequiredCode:
      RQASToastView::showWithMessage(text, RQASToastTypeError);
      showCaptchaView(true, false);
      refreshCaptcha();
      return;
    default:
      RQASToastView::showWithMessage(text, RQASToastTypeError);
      // With the row open, the failed attempt has already sent this captcha, so the next attempt
      // gets a new one.
      if (captchaRowShown()) refreshCaptcha();
      return;
  }
}

// Other entries.

void RQASLoginViewController::pushMobileFill(long bizType, const std::optional<std::string>& phone) {
  auto step = RQASCommonFlowMobileFill::initFromNibWithType(bizType, 0);
  auto nav = navigationController();
  // Without a step or a navigation controller the request is dropped, and the user stays on this
  // screen.
  if (!step || !nav) return;
  nav->push(step, true);
  // Filled after the push. Callers with no number to offer pass nullopt, which leaves the step's
  // field alone.
  if (phone) step->fillDefaultPhone(*phone);
}

void RQASLoginViewController::smsLoginAction() {
  RQAS_recordEvent("page_login_click_SMSlogin");
  // Type 0 is the SMS login variant of the phone step; registerAction passes 1 for sign-up.
  pushMobileFill(0, std::nullopt);
}

void RQASLoginViewController::registerAction() {
  RQAS_recordEvent("page_login_click_signup");
  pushMobileFill(1, std::nullopt);
}

// Reached from its button and from the frozen-account alert. The page is pushed only when both it
// and a navigation controller exist.
void RQASLoginViewController::forgetPasswordAction() {
  RQAS_recordEvent("page_login_click_resetpassword");
  auto page = RQASFindPasswordViewController::make();
  if (auto nav = navigationController(); page && nav) nav->push(page, true);
}

void RQASLoginViewController::showFlag(const std::shared_ptr<RQASCountryCodeModel>& model) {
  auto flag = countryImageView();
  if (!flag) return;
  // A model's flag is loaded through the image loader from its countryFlag; without a model the
  // bundled "country_CHN" picture is used.
  if (model) {
    uikit::ImageLoader::shared().loadImage(flag, model->countryFlag, nullptr, nullptr);
  } else {
    flag->setImage(RQAS_imageNamed("country_CHN"));
  }
}

void RQASLoginViewController::tapGesture(uikit::GestureRecognizer& recognizer) {
  if (recognizer.view() == countryImageView()) showMoreCountryAction();
}

// Opened by the chooser button and by a tap on the flag. The callback holds the screen weakly,
// since the chooser may report after this screen has closed.
void RQASLoginViewController::showMoreCountryAction() {
  auto weak = weakSelf();
  auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
      RQAS_userManager().continentCountryCodes(), [weak](const std::shared_ptr<RQASCountryCodeModel>& chosen) {
        auto s = weak.lock();
        if (!s || !chosen) return;
        auto current = s->currentModel();
        // Choosing the current country again changes nothing, so the flag is not reloaded and the
        // manager is not written to.
        if (current && current->countryId == chosen->countryId) return;
        // Kept here for this screen's next login and also given to the user manager, which
        // currentModel falls back to on a new screen.
        s->currentModel_ = chosen;
        s->showFlag(chosen);
        RQAS_userManager().setCurrentCountryCodeModel(chosen);
      });
  if (chooser) presentInNewNavigation(chooser, this);
}

}  // namespace qf::accountkit::ui
