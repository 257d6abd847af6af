/*
 * Runs sign-in by phone number and SMS code. registerLayout registers a builder that creates the
 * views in code under fixed names, and viewDidLoad fetches them by those names, fills them and
 * attaches the actions, so the layout must be registered before a page loads. Asking for an SMS
 * code starts a countdown on success; error 1048 instead opens the captcha row and loads a
 * picture. The id of that picture is kept and sent with later SMS and login requests, as is the
 * country chosen on the page, which decides how the typed number is prefixed. A successful login
 * closes the page.
 */
#include "accountkit/ui/flow/RQASSMSLoginViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASKitHotline.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {
namespace {

// Each field is 40 high, and its placeholder goes through RQAS_kitText here, so callers pass the
// raw key. The keyboard type is left for the caller to set.
std::shared_ptr<uikit::TextField> field(double x, double y, double w, const char* placeholder) {
  auto f = std::make_shared<uikit::TextField>(uikit::Rect{x, y, w, 40});
  f->placeholder = RQAS_kitText(placeholder);
  f->font = uikit::Font::system(15);
  return f;
}

// Flag images of the countries the kit knows by name.
constexpr std::pair<const char*, const char*> kFlags[] = {
    {"中国", "country_CHN"}, {"中国香港", "country_CHN_HK"}, {"台湾", "country_CHN_TW"}, {"印度", "country_IND"},
    {"新加坡", "country_SG"}, {"美国", "country_USA"},      {"加拿大", "country_CAN"},
};

}  // namespace

// Only stores the builder; the views are made when the layout is loaded. Frames are worked out
// once from the width at that moment: at 375 the logo starts at (375 - 120) / 2 = 127.5, and the
// SMS button spans 255 to 355, leaving a margin of 20. The names given to add and connect are the
// keys the getters look up later, so renaming one here means renaming its getter too.
void RQASSMSLoginViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    double w = b.width();
    auto scroll = b.add("scrollView", std::make_shared<uikit::ScrollView>(uikit::Screen::bounds()));
    b.add("logoImageView", std::make_shared<uikit::ImageView>(uikit::Rect{(w - 120) / 2, 30, 120, 40}), scroll);
    b.add("currentCountryImageView", std::make_shared<uikit::ImageView>(uikit::Rect{20, 113, 21, 14}), scroll);
    b.add("countryCodeLabel", std::make_shared<uikit::Label>(uikit::Rect{46, 106, 44, 28}), scroll)->font =
        uikit::Font::system(15);
    auto unfold = b.add("unfoldButton", std::make_shared<uikit::Button>(uikit::Rect{90, 114, 12, 12}), scroll);
    unfold->setImage(RQAS_imageNamed("unfold_icon"), uikit::Normal);
    unfold->setImage(RQAS_imageNamed("fold_icon"), uikit::Selected);
    b.add("accountTextField", field(110, 100, w - 130, "请输入手机号"), scroll)->keyboardType =
        uikit::KeyboardType::NumberPad;
    b.add("verifyCodeTextField", field(20, 150, w - 150, "请输入验证码"), scroll)->keyboardType =
        uikit::KeyboardType::NumberPad;
    b.add("smsCodeButton", std::make_shared<uikit::Button>(uikit::Rect{w - 120, 155, 100, 30}), scroll)
        ->setTitle(RQAS_kitText("获取验证码"), uikit::Normal);
    auto container = b.add("captchaContainer", std::make_shared<uikit::View>(uikit::Rect{0, 196, w, kCaptchaRowHeight}), scroll);
    // The field and the picture button keep their own frames when the height constant drops to 0,
    // the button reaching down to 5 + 36 = 41, so clipping is what confines them to the row
    // whatever its height.
    container->setClipsToBounds(true);
    auto captchaHeight = uikit::LayoutConstraint::size(container, uikit::LayoutAttribute::Height, kCaptchaRowHeight);
    captchaHeight->activate();
    // Published like a view so that showCaptchaView can change the constant while the page is
    // running.
    b.connect("captchaHeight", captchaHeight);
    b.add("captchaTextField", field(20, 3, w - 150, "请输入图片验证码"), container);
    auto image = b.add("verifyCodeButton", std::make_shared<uikit::Button>(uikit::Rect{w - 120, 5, 100, 36}), container);
    // Added after the picture button so that it is drawn on top of it, and centred on it: at width
    // 375 that is the point (305, 23) inside the row.
    b.add("captchaIndicator", std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray),
          container)
        ->setCenter(image->frame().center());
    b.add("loginButton", std::make_shared<uikit::Button>(uikit::Rect{20, 262, w - 40, 44}), scroll)
        ->setTitle(RQAS_kitText("登录"), uikit::Normal);
    b.add("hintLabel", std::make_shared<uikit::Label>(uikit::Rect{20, 312, w - 40, 20}), scroll);
    // Drawn over the rows below the number, as the list folds out there.
    auto table = b.add("countryCodeTableView", std::make_shared<uikit::TableView>(uikit::Rect{15, 140, w - 30, 0}), scroll);
    table->hidden = true;
    auto tableHeight = uikit::LayoutConstraint::size(table, uikit::LayoutAttribute::Height, 0);
    tableHeight->activate();
    b.connect("tableViewHeight", tableHeight);
    auto kefu = b.add("kefuLabel", std::make_shared<uikit::Label>(uikit::Rect{0, uikit::Screen::height() - 110, w, 20}), scroll);
    kefu->textAlignment = uikit::TextAlignment::Center;
    kefu->font = uikit::Font::system(12);
    kefu->setText(RQAS_kitHotlineLine());
    return b.finish();
  });
}

// Turns the getter's own name into the lookup key, so the getter and the name in registerLayout
// must be spelled the same and agree on the type. Nothing is cached: each call asks the layout
// again, and callers test the result for null.
#define QF_OUTLET(Type, name) \
  std::shared_ptr<Type> RQASSMSLoginViewController::name() const { return layoutLoad().outlet<Type>(#name); }
QF_OUTLET(uikit::TextField, accountTextField)
QF_OUTLET(uikit::TextField, verifyCodeTextField)
QF_OUTLET(uikit::TextField, captchaTextField)
QF_OUTLET(uikit::View, captchaContainer)
QF_OUTLET(uikit::LayoutConstraint, captchaHeight)
QF_OUTLET(uikit::Button, verifyCodeButton)
QF_OUTLET(uikit::ActivityIndicatorView, captchaIndicator)
QF_OUTLET(uikit::Button, smsCodeButton)
QF_OUTLET(uikit::Button, loginButton)
QF_OUTLET(uikit::Label, hintLabel)
QF_OUTLET(uikit::Label, countryCodeLabel)
QF_OUTLET(uikit::ImageView, currentCountryImageView)
QF_OUTLET(uikit::Button, unfoldButton)
QF_OUTLET(uikit::TableView, countryCodeTableView)
QF_OUTLET(uikit::LayoutConstraint, tableViewHeight)
QF_OUTLET(uikit::Label, kefuLabel)
QF_OUTLET(uikit::ScrollView, scrollView)
#undef QF_OUTLET

std::shared_ptr<RQASSMSLoginViewController> RQASSMSLoginViewController::self() {
  // The cast is unchecked but holds because the shared controller is this very object. It needs a
  // shared owner to exist, so it must not be called from the constructor or the destructor.
  return std::static_pointer_cast<RQASSMSLoginViewController>(sharedController());
}

RQASSMSLoginViewController::~RQASSMSLoginViewController() {
  auto timer = RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier);
  // The timer is found by identifier and not owned by the page. If a newer page has already
  // attached its own button, the comparison fails and that page's countdown is left alone.
  if (timer->countDownButton() == smsCodeButton()) timer->setCountDownButton(nullptr);
  if (textObserver_) textObserver_->remove();
  if (keyboardObserver_) keyboardObserver_->remove();
  // The tests here and above cover a page destroyed before viewDidLoad ran, when nothing has been
  // registered.
  if (tableController_ && codeObserver_) tableController_->removeCurrentCountryCodeObserver(*codeObserver_);
}

std::shared_ptr<RQASCountryCodeModel> RQASSMSLoginViewController::currentModel() const {
  // A choice made on this page wins over the one held by the user manager. The result can still be
  // null, and the number helpers then send the number as typed.
  return chosen_ ? chosen_ : RQAS_userManager().currentCountryCodeModel();
}

void RQASSMSLoginViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  // The callbacks below are stored in the page's own views, among other places. A strong pointer
  // in them would make the page keep itself alive.
  std::weak_ptr<RQASSMSLoginViewController> weak = self();
  if (auto logo = layoutLoad().outlet<uikit::ImageView>("logoImageView")) logo->setImage(RQAS_imageNamed("brand_logo"));
  makeNavigationBarTransparent();

  tableController_ = RQASCountryCodeTableController::initWithTableView(countryCodeTableView(), RQAS_userManager().countryCodes());
  tableController_->tableViewHeight = tableViewHeight();
  tableController_->triggerButton = unfoldButton();

  auto& center = platform::NotificationCenter::defaultCenter();
  // No sender is given, so changes in text fields of other pages arrive as well. The handler
  // therefore rereads this page's fields and never relies on who sent the notification.
  textObserver_ = center.addObserver(weak, uikit::TextField::kTextDidChangeNotification, nullptr,
                                     [](RQASSMSLoginViewController& s, const platform::Notification&) { s.textFieldDidChanged(); });
  keyboardObserver_ = center.addObserver(weak, uikit::Keyboard::kWillShow, nullptr,
                                         [](RQASSMSLoginViewController& s, const platform::Notification&) { s.keyboardWillAppear(); });
  // The code comes without its sign, so "86" is shown as "+86". The returned id is kept for the
  // destructor.
  codeObserver_ = tableController_->addCurrentCountryCodeObserver([weak](const std::string& code) {
    auto s = weak.lock();
    if (!s) return;
    if (auto label = s->countryCodeLabel()) label->setText("+" + code);
  });

  // Attaching the button here, and not when a code is requested, gives a newly opened page its
  // place on a timer that may already have been used by an earlier one.
  RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier)->setCountDownButton(smsCodeButton());

  if (auto scroll = scrollView()) scroll->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  if (auto login = loginButton()) {
    // All fields start empty; textFieldDidChanged turns the button on once they are filled.
    login->setEnabled(false);
    RQAS_applyMainButtonLook(*login);
    login->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->loginAction(); }, uikit::TouchUpInside);
  }
  if (auto sms = smsCodeButton())
    sms->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->requireSMSAction(); }, uikit::TouchUpInside);
  if (auto image = verifyCodeButton())
    image->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->verifyCodeAction(); }, uikit::TouchUpInside);
  if (auto unfold = unfoldButton())
    unfold->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->unfoldAction(); }, uikit::TouchUpInside);
  // Hidden at start, without asking for an image.
  if (auto container = captchaContainer()) container->hidden = true;
  // The height goes to 0 together with the hidden flag. showCaptchaView decides from the flag
  // alone whether there is anything to do, so setting only one of the two would leave the row half
  // open.
  if (auto height = captchaHeight()) height->setConstant(0);
  if (auto hint = hintLabel()) hint->hidden = true;

  auto model = RQAS_userManager().currentCountryCodeModel();
  if (auto label = countryCodeLabel()) label->setText(model ? model->countryName : "+86");
  if (model) {
    showFlag(model);
  } else if (auto flag = currentCountryImageView()) {
    // Matches the "+86" shown in the label when no country is known.
    flag->setImage(RQAS_imageNamed("country_CHN"));
  }

  if (auto flag = currentCountryImageView()) {
    // Image views and labels ignore touches unless this is on, so without it the tap recognizer
    // would never fire; the same goes for the hotline label below.
    flag->userInteractionEnabled = true;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->unfoldAction(); });
    flag->addGestureRecognizer(tap);
  }
  if (auto kefu = kefuLabel()) {
    kefu->textColor = RQAS_colorWithRGBHex(0x999999);
    kefu->userInteractionEnabled = true;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->callHotline(); });
    kefu->addGestureRecognizer(tap);
    std::string text = kefu->text();
    size_t length = uikit::utf16::length(text);
    // Underlines the last 12 UTF-16 units, or the whole text when it is shorter. A length of 20
    // gives the range {8, 12} and a length of 5 gives {0, 5}; without the minimum, 5 - 12 would
    // wrap round to a huge unsigned start. Bytes would not do as the unit, since a Chinese
    // character takes three in UTF-8.
    size_t underlined = std::min<size_t>(12, length);
    uikit::AttributedString styled(text);
    uikit::TextAttributes underline;
    underline.underline = true;
    styled.addAttributes({length - underlined, underlined}, underline);
    kefu->setAttributedText(styled);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // The recognizer covers the whole page, so touches must still reach the buttons and fields under
  // it.
  tap->cancelsTouchesInView = false;
  tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->singleTap(); });
  view()->addGestureRecognizer(tap);
}

// An image address in the model takes precedence over the built-in pictures. A country with
// neither leaves the image as it was.
void RQASSMSLoginViewController::showFlag(const std::shared_ptr<RQASCountryCodeModel>& model) {
  auto flag = currentCountryImageView();
  if (!flag || !model) return;
  if (!model->countryFlag.empty()) {
    flag->setImageUrl(model->countryFlag);
    return;
  }
  for (const auto& [name, image] : kFlags) {
    // The table name is passed through RQAS_kitText before the comparison, so the model's name has
    // to be in the language that call returns.
    if (RQAS_kitText(name) == model->countryName) {
      flag->setImage(RQAS_imageNamed(image));
      return;
    }
  }
}

void RQASSMSLoginViewController::showCaptchaView(bool show) {
  auto container = captchaContainer();
  // Equal values mean work to do: hidden and asked to show, or visible and asked to hide. When
  // they differ the row is already as wanted, as with hidden false and show true, and nothing is
  // touched.
  if (!container || container->hidden != show) return;
  container->hidden = !show;
  if (auto height = captchaHeight()) height->setConstant(show ? kCaptchaRowHeight : 0);
}

// Fetches a new picture and its id. Only a weak pointer goes into the callbacks, so closing the
// page does not wait for the answer; error toasts are still shown, as they do not need the page.
void RQASSMSLoginViewController::refreshCaptcha() {
  auto spinner = captchaIndicator();
  if (spinner) {
    spinner->hidden = false;
    spinner->startAnimating();
  }
  std::weak_ptr<RQASSMSLoginViewController> weak = self();
  RQAS_userManager().requestCaptchaSuccess(
      [weak](const std::optional<std::string>& id, const std::vector<uint8_t>& bytes) {
        // A picture that cannot be shown fails the fetch: the id kept must
        // stay the one of the picture on screen.
        auto image = RQAS_captchaImage(bytes);
        if (!image) RQASToastView::showWithMessage(RQAS_kitText("图片数据格式错误"), RQASToastTypeError);
        auto s = weak.lock();
        if (!s) return;
        if (auto sp = s->captchaIndicator()) {
          sp->stopAnimating();
          sp->hidden = true;
        }
        // Leaves only after the spinner has been stopped, so a bad picture does not keep it
        // turning.
        if (!image) return;
        if (auto button = s->verifyCodeButton()) button->setBackgroundImage(image, uikit::Normal);
        s->captchaId_ = id;
      },
      [weak](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message, RQASToastTypeError);
        auto s = weak.lock();
        if (!s) return;
        if (auto sp = s->captchaIndicator()) {
          sp->stopAnimating();
          sp->hidden = true;
        }
      });
}

void RQASSMSLoginViewController::textFieldDidChanged() {
  auto account = accountTextField(), code = verifyCodeTextField(), captcha = captchaTextField();
  auto container = captchaContainer();
  // A closed or absent row asks for nothing, so number and SMS code are enough; once the row is
  // open its field must hold text too.
  bool captchaOk = !container || container->hidden || (captcha && !captcha->text().empty());
  bool on = account && !account->text().empty() && code && !code->text().empty() && captchaOk;
  if (auto login = loginButton()) login->setEnabled(on);
}

std::string RQASSMSLoginViewController::numberForSMSRequest(const std::string& typed,
                                                            const std::shared_ptr<RQASCountryCodeModel>& model) {
  // Numbers under code 86, or with no code known, go out as typed; others get the code in front
  // without a plus sign. With code "1", "5551234" becomes "15551234".
  if (!model || model->code.empty() || model->code == "86") return typed;
  return model->code + typed;
}

std::string RQASSMSLoginViewController::numberForLogin(const std::string& typed, const std::string& region,
                                                       const std::shared_ptr<RQASCountryCodeModel>& model) {
  // The form depends on the region of the service and not only on the country. Outside "CN" the
  // code is added unless already there: with code "1" both "5551234" and "15551234" give
  // "15551234". In "CN" it is taken off instead: with code "86", "861390" gives "1390" and "1390"
  // stays as it is.
  if (!model || model->code.empty()) return typed;
  const std::string& code = model->code;
  // Searching backwards from position 0 can match only at the very start, which makes this a plain
  // prefix test.
  bool startsWithCode = typed.rfind(code, 0) == 0;
  if (region != "CN") return startsWithCode ? typed : code + typed;
  return startsWithCode ? typed.substr(code.size()) : typed;
}

void RQASSMSLoginViewController::requireSMSAction() {
  std::string phone = accountTextField() ? accountTextField()->text() : "";
  std::string captcha = captchaTextField() ? captchaTextField()->text() : "";
  bool captchaShown = captchaContainer() && !captchaContainer()->hidden;
  if (phone.empty()) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入手机号"), RQASToastTypePrompt);
    return;
  }
  if (captchaShown && captcha.empty()) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入图片验证码"), RQASToastTypePrompt);
    return;
  }
  // Disabled before the request leaves, so a second tap cannot send another one. The failure
  // callback enables it again; on success that is left to the countdown.
  if (auto sms = smsCodeButton()) sms->setEnabled(false);
  // Held strongly, unlike in refreshCaptcha, so the page and its button still exist when a failure
  // has to be handled.
  auto keep = self();
  // Until a picture has been loaded the captcha id goes out as an empty string. The success
  // callback captures nothing because it reaches the timer through its identifier.
  RQAS_userManager().requestSMSCodeWithPhone(
      numberForSMSRequest(phone, currentModel()), 3, captcha, captchaId_.value_or(""),
      [](const nlohmann::json&) { RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier)->startCountDown(); },
      [keep](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        if (auto sms = keep->smsCodeButton()) sms->setEnabled(true);
        // The message that came with the failure is preferred; the error's description is used
        // only when that message is empty and an error is present.
        RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
        // This code alone brings up the captcha. If the row is already open, showCaptchaView
        // returns at once and only the picture is renewed, along with its id.
        if (RQAS_errorCodeValue(code) == 1048) {
          keep->showCaptchaView(true);
          keep->refreshCaptcha();
        }
      });
}

void RQASSMSLoginViewController::loginAction() {
  std::string phone = accountTextField() ? accountTextField()->text() : "";
  std::string sms = verifyCodeTextField() ? verifyCodeTextField()->text() : "";
  std::string captcha = captchaTextField() ? captchaTextField()->text() : "";
  bool captchaShown = captchaContainer() && !captchaContainer()->hidden;
  // Reports the first gap in the order number, SMS code, captcha. The button state alone is not
  // enough to rely on: it is recomputed when text changes, while the captcha row can open in
  // between.
  const char* check = phone.empty() ? "请输入手机号"
                      : sms.empty() ? "请输入验证码"
                      : captchaShown && captcha.empty() ? "请输入图片验证码"
                                                        : nullptr;
  if (check) {
    RQASToastView::showWithMessage(RQAS_kitText(check), RQASToastTypePrompt);
    return;
  }
  if (auto login = loginButton()) {
    login->setSelected(true);
    RQAS_infiniteRotateWithDuration(*login->imageView(), 2);
    // Blocks further taps without using setEnabled, because textFieldDidChanged sets that flag on
    // each edit and typing during the request would make the button live again.
    login->userInteractionEnabled = false;
  }
  // Keeps the page alive until the answer arrives, as both callbacks act on it: success closes it,
  // so only failure has to restore the button.
  auto keep = self();
  RQAS_userManager().regLoginWithPhone(
      numberForLogin(phone, RQAS_userManager().region(), currentModel()), sms, captcha, captchaId_.value_or(""),
      [keep](std::shared_ptr<RQUserModel>) {
        keep->dismissSelf();
        RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
      },
      [keep](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
        keep->restoreLoginButton();
      });
}

// Undoes the waiting state set by loginAction. The enabled flag is left alone, since it follows
// the contents of the fields.
void RQASSMSLoginViewController::restoreLoginButton() {
  auto login = loginButton();
  if (!login) return;
  login->userInteractionEnabled = true;
  login->setSelected(false);
}

// Builds a new chooser for each call and presents it in a navigation controller of its own. The
// choice comes back through countryChosen, and is dropped if this page has gone by then.
void RQASSMSLoginViewController::unfoldAction() {
  std::weak_ptr<RQASSMSLoginViewController> weak = self();
  auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
      RQAS_userManager().continentCountryCodes(), [weak](std::shared_ptr<RQASCountryCodeModel> model) {
        if (auto s = weak.lock()) s->countryChosen(model);
      });
  if (!chooser) return;
  present(RQASBaseNavigationController::make(chooser), true);
}

void RQASSMSLoginViewController::countryChosen(const std::shared_ptr<RQASCountryCodeModel>& model) {
  auto current = currentModel();
  // Choosing the country already in use changes nothing. The current model is read before chosen_
  // is assigned; afterwards it would be the new model compared with itself.
  if (!model || (current && current->countryId == model->countryId)) return;
  chosen_ = model;
  if (auto label = countryCodeLabel()) label->setText("+" + model->code);
  showFlag(model);
  // Also stored in the user manager, which currentModel falls back on, so a page opened later
  // starts from this country.
  RQAS_userManager().setCurrentCountryCodeModel(model);
}

void RQASSMSLoginViewController::keyboardWillAppear() {
  if (auto unfold = unfoldButton(); unfold && unfold->selected()) unfoldAction();
}

void RQASSMSLoginViewController::callHotline() { RQAS_callKitHotline(); }

void RQASSMSLoginViewController::singleTap() {
  // Asks all three fields, as it is not known which one has the keyboard; for the others the call
  // has no effect.
  for (const auto& f : {accountTextField(), verifyCodeTextField(), captchaTextField()})
    if (f) f->resignFirstResponder();
}

}  // namespace qf::accountkit::ui
