/*
 * Runs a phone registration form with a row each for the phone number, password, picture captcha
 * and texted code, an agreement mark and a register button. Building a row also hands the screen
 * its field and buttons, so those pointers are null until the row exists. Control then goes from
 * the captcha picture to the code request that sends the picture's id, on to the registration and
 * finally the profile page. Button and observer callbacks hold the screen weakly, while pending
 * code and registration requests keep it alive until their callbacks are released.
 */
#include "accountkit/ui/flow/RQASRegisterViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/flow/RQASRegisterCellTableViewCell.h"
#include "accountkit/ui/flow/RQASSMSRegViewController.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {
namespace {

uikit::Color grey(double white) { return uikit::Color{white, white, white, 1}; }

// The keyboard's height from a will-show notification's end frame.
double keyboardHeight(const platform::Notification& note) {
  // The last of the four numbers is taken as the height. A missing or malformed frame counts as 0,
  // which leaves the page at its full height.
  const auto& end = note.userInfo.is_object() ? note.userInfo.value("frameEnd", nlohmann::json()) : nlohmann::json();
  if (!end.is_array() || end.size() != 4 || !end[3].is_number()) return 0;
  return end[3].get<double>();
}

}  // namespace

// Puts the screen into a navigation controller of its own, since later steps push pages onto it.
// With no `from`, the screen is returned without being presented.
std::shared_ptr<RQASRegisterViewController> RQASRegisterViewController::presentRegisterViewControllerFrom(
    uikit::ViewController* from) {
  auto screen = std::make_shared<RQASRegisterViewController>();
  auto nav = std::make_shared<uikit::NavigationController>(screen);
  if (from) from->present(nav, true);
  return screen;
}

std::shared_ptr<RQASRegisterViewController> RQASRegisterViewController::self() {
  return std::static_pointer_cast<RQASRegisterViewController>(sharedController());
}

RQASRegisterViewController::~RQASRegisterViewController() {
  // The timer is found by identifier and not owned by this screen. Its button is cleared only if
  // it is still this screen's, so a button set by another screen stays attached.
  auto timer = RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier);
  if (timer->countDownButton() == vertifyBtn_) timer->setCountDownButton(nullptr);
  // A token is null when its observer was never added, for example when the view never appeared.
  for (const auto& token : {textObserver_, showObserver_, hideObserver_})
    if (token) token->remove();
  if (tableController_ && codeObserver_) tableController_->removeCurrentCountryCodeObserver(*codeObserver_);
}

std::string RQASRegisterViewController::numberToSend(const std::string& typed,
                                                     const std::shared_ptr<RQASCountryCodeModel>& model) {
  // A missing model, an empty code or "86" sends the number as typed. Any other code goes in front
  // with no plus sign or separator: "852" and "5123" give "8525123".
  if (!model || model->code.empty() || model->code == "86") return typed;
  return model->code + typed;
}

void RQASRegisterViewController::loadView() {
  RQASBaseViewController::loadView();
  auto main = view();
  double w = main->frame().width(), h = main->frame().height();
  // The buttons are owned by this screen and keep their actions, so a strong pointer in those
  // would form a cycle and the destructor would never run.
  std::weak_ptr<RQASRegisterViewController> weak = self();
  main->backgroundColor = uikit::Color::rgb(241, 241, 241);

  contentScrollView_ = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, w, h});
  contentScrollView_->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  // Lets the page be dragged even when its content is no taller than the page.
  contentScrollView_->alwaysBounceVertical = true;
  contentScrollView_->setContentSize({w, h - 64});
  main->addSubview(contentScrollView_);

  auto logo = std::make_shared<uikit::ImageView>(uikit::Rect{(w - 73.5) / 2, 36.5, 73.5, 28});
  logo->setImage(RQAS_imageNamed("brand_logo"));
  contentScrollView_->addSubview(logo);

  titleLable_ = std::make_shared<uikit::Label>(uikit::Rect{0, 75, w, 15});
  titleLable_->setText(RQAS_kitText("一个帐号玩转所有珂垣服务"));
  titleLable_->font = uikit::Font::system(15);
  titleLable_->textColor = grey(0.4);
  titleLable_->textAlignment = uikit::TextAlignment::Center;
  titleLable_->backgroundColor = uikit::Color{0, 0, 0, 0};
  contentScrollView_->addSubview(titleLable_);
  double sloganBottom = titleLable_->frame().maxY();

  // The height is four rows of 46. With the slogan ending at 90, the table spans 105 to 289, and
  // the controls below are placed from that lower edge.
  phoneTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, sloganBottom + 15, w - 20, 184});
  phoneTableView_->backgroundColor = uikit::Color{0, 0, 0, 0};
  phoneTableView_->bounces = false;
  phoneTableView_->layer()->cornerRadius = 5;
  phoneTableView_->rowHeight = 46;
  phoneTableView_->setDataSource(self());
  phoneTableView_->setDelegate(self());
  contentScrollView_->addSubview(phoneTableView_);
  double tableBottom = phoneTableView_->frame().maxY();

  protocolBtn_ = std::make_shared<uikit::Button>(uikit::Rect{19, tableBottom + 15, 18, 18});
  protocolBtn_->setImage(RQAS_imageNamed("check_button"), uikit::Normal);
  protocolBtn_->accessibilityIdentifier = "protocolBtn";
  protocolBtn_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->protocolBtnAction(); },
                          uikit::TouchUpInside);
  contentScrollView_->addSubview(protocolBtn_);

  protoLabel_ = std::make_shared<uikit::Label>();
  protoLabel_->setText(RQAS_kitText("同意"));
  protoLabel_->font = uikit::Font::system(12);
  protoLabel_->textColor = grey(0.4);
  protoLabel_->textAlignment = uikit::TextAlignment::Left;
  protoLabel_->backgroundColor = uikit::Color{0, 0, 0, 0};
  // The huge width sets no real limit, so the text is measured on one line.
  double labelWidth = protoLabel_->sizeThatFits({1e6, 18}).width;
  protoLabel_->setFrame({protocolBtn_->frame().maxX() + 6, tableBottom + 15, labelWidth, 18});
  contentScrollView_->addSubview(protoLabel_);

  termsButton_ = std::make_shared<uikit::Button>();
  termsButton_->setTitle(RQAS_kitText("服务条款细则及隐私政策"), uikit::Normal);
  termsButton_->titleLabel()->font = uikit::Font::system(12);
  termsButton_->setTitleColor(grey(0.4), uikit::Normal);
  termsButton_->setTitleColor(grey(205.0 / 255), uikit::Highlighted);
  // Sized first for the width of the title; the frame below keeps that width and sets position and
  // height itself.
  termsButton_->sizeToFit();
  termsButton_->setFrame({protoLabel_->frame().maxX() + 4, protoLabel_->frame().y() + 0.5,
                          termsButton_->frame().width(), 18});
  termsButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->userProtocolAction(); },
                          uikit::TouchUpInside);
  contentScrollView_->addSubview(termsButton_);

  // With the table ending at 289, the agreement line spans 304 to 322 and this button 357 to 395.
  // A changed row height moves everything below it along.
  registerButton_ = std::make_shared<uikit::Button>(uikit::Rect{20, protoLabel_->frame().maxY() + 35, w - 40, 38});
  registerButton_->backgroundColor = uikit::Color::rgb(31, 148, 219);
  registerButton_->layer()->cornerRadius = 5;
  registerButton_->setTitle(RQAS_kitText("注册"), uikit::Normal);
  registerButton_->titleLabel()->font = uikit::Font::system(18);
  registerButton_->setTitleColor(uikit::Color{1, 1, 1, 1}, uikit::Normal);
  registerButton_->setTitleColor(uikit::Color::rgb(141, 198, 237), uikit::Disabled);
  // Stays off until textfieldDidChange() finds text in all four fields.
  registerButton_->setEnabled(false);
  registerButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->registerButtonAction(); },
                             uikit::TouchUpInside);
  contentScrollView_->addSubview(registerButton_);

  auto smsLabel = std::make_shared<uikit::Label>();
  smsLabel->setText(RQAS_kitText("短信注册"));
  smsLabel->font = uikit::Font::system(13);
  smsLabel->textColor = uikit::Color::rgb(0, 160, 233);
  double smsWidth = smsLabel->sizeThatFits({1e6, 15}).width;
  smsLabel->setFrame({25, 10, smsWidth, 15});
  auto icon = std::make_shared<uikit::ImageView>(uikit::Rect{0, 12, 18, 12});
  icon->setImage(RQAS_imageNamed("message_register_icon"));
  double linkWidth = 18 + smsWidth;
  messageRegisterButton_ =
      std::make_shared<uikit::Button>(uikit::Rect{w - linkWidth, registerButton_->frame().maxY() + 10, linkWidth, 25});
  messageRegisterButton_->backgroundColor = uikit::Color{0, 0, 0, 0};
  messageRegisterButton_->addSubview(icon);
  messageRegisterButton_->addSubview(smsLabel);
  messageRegisterButton_->accessibilityIdentifier = "messageRegister";
  messageRegisterButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->MessRegisterButtonAction(); },
                                    uikit::TouchUpInside);
  contentScrollView_->addSubview(messageRegisterButton_);

  // Added to the main view after the scroll view, so it lies over the form and does not scroll
  // with it. It starts hidden.
  dropDownTable_ = std::make_shared<uikit::TableView>(uikit::Rect{15, sloganBottom + 60, w - 30, 180});
  dropDownTable_->hidden = true;
  main->addSubview(dropDownTable_);

  // Must come before registerObservers(), which dereferences the controller.
  tableController_ = RQASCountryCodeTableController::initWithTableView(dropDownTable_, RQAS_userManager().countryCodes());
  registerObservers();
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // Without this the recogniser would swallow taps meant for the buttons and fields on the page.
  tap->cancelsTouchesInView = false;
  tap->addAction([weak](uikit::GestureRecognizer&) { if (auto s = weak.lock()) s->singleTap(); });
  contentScrollView_->addGestureRecognizer(tap);
  // The handler reads all four fields again, so it need not know which one changed.
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak, uikit::TextField::kTextDidChangeNotification, nullptr,
      [](RQASRegisterViewController& s, const platform::Notification&) { s.textfieldDidChange(); });
}

void RQASRegisterViewController::registerObservers() {
  std::weak_ptr<RQASRegisterViewController> weak = self();
  // Weak again, as this screen owns the table controller that stores the block. The id is kept so
  // that the destructor can take the observer out.
  codeObserver_ = tableController_->addCurrentCountryCodeObserver([weak](const std::string& code) {
    if (auto s = weak.lock()) s->codeChanged(code);
  });
}

void RQASRegisterViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  std::weak_ptr<RQASRegisterViewController> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  // This method runs again when the user comes back from a pushed page. The null checks keep one
  // registration of each kind; without them a keyboard event would be handled several times.
  if (!showObserver_)
    showObserver_ = center.addObserver(weak, uikit::Keyboard::kWillShow, nullptr,
                                       [](RQASRegisterViewController& s, const platform::Notification& n) {
                                         s.notifyKeyboardWillAppear(n);
                                       });
  if (!hideObserver_)
    hideObserver_ = center.addObserver(weak, uikit::Keyboard::kWillHide, nullptr,
                                       [](RQASRegisterViewController& s, const platform::Notification&) {
                                         s.notifyKeyboardWillDisappear();
                                       });
  makeNavigationBarTransparent();
}

// Besides filling the row, this stores its field and buttons in the members the other handlers
// work on. Any row past 2 is treated as the code row.
std::shared_ptr<uikit::TableViewCell> RQASRegisterViewController::cellForRow(uikit::TableView& table,
                                                                            uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<RQASRegisterCellTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = RQASRegisterCellTableViewCell::initWithStyle(uikit::TableViewCell::Style::Default, kCellIdentifier);
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  // A reused cell keeps no action of the row it showed before.
  for (const auto& b : {cell->rightBtn, cell->captchaImage, cell->getCode}) b->removeTarget(this);
  auto delegate = std::static_pointer_cast<uikit::TextField::Delegate>(self());
  auto& field = cell->textField;
  field->setDelegate(delegate);
  // Sets the whole frame each time, because the top differs between rows (18 or 20) and a reused
  // cell keeps the position of its earlier row.
  auto icon = [&cell](const char* name, double y) {
    cell->leftImage->setImage(RQAS_imageNamed(name));
    cell->leftImage->setFrame({20, y, 15.5, 19});
  };
  double w = view()->frame().width();
  switch (indexPath.row) {
    case 0: {
      icon("sdk_mobile", 20);
      field->placeholder = RQAS_kitText("请输入手机号");
      field->keyboardType = uikit::KeyboardType::NumberPad;
      field->returnKeyType = uikit::ReturnKeyType::Default;
      cell->countryImageView->hidden = false;
      auto current = RQAS_userManager().currentCountryCodeModel();
      // With no country chosen yet, or one without a flag address, the bundled flag is shown
      // instead.
      if (current && !current->countryFlag.empty()) {
        cell->countryImageView->setImageUrl(current->countryFlag);
      } else {
        cell->countryImageView->setImage(RQAS_imageNamed("country_CHN"));
      }
      cell->rightBtn->setImage(RQAS_imageNamed("unfold_icon"), uikit::Normal);
      cell->rightBtn->setImage(RQAS_imageNamed("fold_icon"), uikit::Selected);
      // Moved 5 to the right of where the cell puts it.
      cell->rightBtn->setFrame({w - 20 - 30 + 5, 22, 30, 15});
      cell->rightBtn->accessibilityIdentifier = "foldBtn";
      cell->rightBtn->addTarget<RQASRegisterViewController>(self(), [](RQASRegisterViewController& s, uikit::Control&) { s.foldAction(); }, uikit::TouchUpInside);
      phoneField_ = field;
      countryImageView_ = cell->countryImageView;
      foldBtn_ = cell->rightBtn;
      // The drop-down switches this button's selected state as it opens and closes, which swaps
      // the two images set above. It must be handed over again whenever the row is built with
      // another cell.
      tableController_->triggerButton = foldBtn_;
      double iconRight = cell->leftImage->frame().maxX();
      field->setFrame({iconRight + 16, 20, w - countryCodeLabel_->frame().maxX() - 90, 20});
      break;
    }
    case 1:
      icon("password_icon", 18);
      field->placeholder = RQAS_kitText("6-16位字母或数字");
      field->returnKeyType = uikit::ReturnKeyType::Next;
      // Starts masked; showPasswordAction() switches this flag and the button's picture together.
      field->secureTextEntry = true;
      cell->rightBtn->setImage(RQAS_imageNamed("show_password"), uikit::Normal);
      cell->rightBtn->accessibilityIdentifier = "passBtn";
      cell->rightBtn->addTarget<RQASRegisterViewController>(self(), [](RQASRegisterViewController& s, uikit::Control&) { s.showPasswordAction(); }, uikit::TouchUpInside);
      secretField_ = field;
      passBtn_ = cell->rightBtn;
      break;
    case 2:
      icon("captcha_icon", 18);
      field->placeholder = RQAS_kitText("右侧图片验证码");
      field->keyboardType = uikit::KeyboardType::ASCIICapable;
      field->returnKeyType = uikit::ReturnKeyType::Next;
      // Building this row fetches a new picture, so an answer typed for the old one is dropped.
      field->setText("");
      // The right-hand controls share one area, so the ones this row does not use are hidden
      // before its picture button is shown.
      cell->rightBtn->hidden = true;
      cell->getCode->hidden = true;
      cell->captchaImage->hidden = false;
      cell->captchaImage->addTarget<RQASRegisterViewController>(self(), [](RQASRegisterViewController& s, uikit::Control&) { s.requestVertifyImage(); }, uikit::TouchUpInside);
      captchaField_ = field;
      captchaImage_ = cell->captchaImage;
      // Called after the members are set, because the answer puts its picture on captchaImage_.
      requestVertifyImage();
      break;
    default:
      icon("auth_code_icon", 20);
      field->placeholder = RQAS_kitText("获取的激活码");
      field->keyboardType = uikit::KeyboardType::ASCIICapable;
      field->returnKeyType = uikit::ReturnKeyType::Done;
      cell->getCode->hidden = false;
      cell->rightBtn->hidden = true;
      // Hands the shared timer this row's button; the destructor compares against the same button
      // before it detaches it.
      RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier)->setCountDownButton(cell->getCode);
      cell->getCode->accessibilityIdentifier = "getCode";
      cell->getCode->addTarget<RQASRegisterViewController>(self(), [](RQASRegisterViewController& s, uikit::Control&) { s.getCodeAction(); }, uikit::TouchUpInside);
      codeField_ = field;
      vertifyBtn_ = cell->getCode;
      break;
  }
  return cell;
}

void RQASRegisterViewController::textfieldDidChange() {
  bool all = true;
  // The loop goes over pointers to the members, and a row not built yet counts as empty. Only the
  // presence of text matters here, not its format.
  for (const auto* f : {&phoneField_, &secretField_, &captchaField_, &codeField_})
    all = all && *f && !(*f)->text().empty();
  if (registerButton_) registerButton_->setEnabled(all);
}

bool RQASRegisterViewController::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range,
                                                        const std::string& replacement) {
  // Only the password has a length limit; the other fields accept every edit.
  if (&field != secretField_.get()) return true;
  size_t length = uikit::utf16::length(field.text());
  // Clamps a range that runs past the end of the text, since the unsigned subtraction below would
  // wrap otherwise. With 10 units of text, location 8 and length 5, just 2 units count as removed.
  size_t removed = std::min(range.length, length - std::min(range.location, length));
  // Lengths are in UTF-16 units. With a limit of 16, replacing 2 of 15 units by 4 would give 17
  // and is refused, while replacing them by 3 gives 16 and is accepted.
  return length - removed + uikit::utf16::length(replacement) <= kMaxPasswordLength;
}

bool RQASRegisterViewController::textFieldShouldReturn(uikit::TextField& field) {
  // Return moves the focus from phone to password to captcha to code, and on the last field it
  // closes the keyboard. If the next row has not been built, the focus stays where it is.
  if (&field == phoneField_.get() && secretField_) {
    secretField_->becomeFirstResponder();
  } else if (&field == secretField_.get() && captchaField_) {
    captchaField_->becomeFirstResponder();
  } else if (&field == captchaField_.get() && codeField_) {
    codeField_->becomeFirstResponder();
  } else if (&field == codeField_.get()) {
    singleTap();
  }
  return true;
}

void RQASRegisterViewController::getCodeAction() {
  std::string phone = phoneField_ ? phoneField_->text() : "";
  std::string captcha = captchaField_ ? captchaField_->text() : "";
  // Blank input is caught before any request, so it costs neither a message nor the current
  // picture.
  if (RQAS_isBlankString(phone)) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入手机号码"), RQASToastTypePrompt);
    return;
  }
  if (RQAS_isBlankString(captcha)) {
    RQASToastView::showWithMessage(RQAS_kitText("请输入验证码"), RQASToastTypePrompt);
    return;
  }
  // Held by the failure block, so the screen is still there to fetch a new picture when a refusal
  // arrives.
  auto keep = self();
  // The typed answer goes out with the id of the picture on screen. The two belong together, which
  // is why requestVertifyImage() changes id and picture in one step.
  RQAS_userManager().requestSMSCodeWithPhone(
      numberToSend(phone, currentModel_), 0, captcha, captchaId_.value_or(""),
      [](const nlohmann::json&) {
        RQASToastView::showWithMessage(RQAS_kitText("激活码短信已发送至您填写的手机,请查收"), RQASToastTypeSuccess);
        // The countdown starts on success only, so after a refusal the user can ask again at once.
        RQASRegVerifyTimer::instanceWithIdentifier(kTimerIdentifier)->startCountDown();
      },
      [keep](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        // A number that is already registered gets its own text and keeps the picture. Any other
        // refusal shows the service's message and loads a new picture.
        if (RQAS_errorCodeValue(code) == 1012) {
          RQASToastView::showWithMessage(RQAS_kitText("该手机号已注册，请直接登录"), RQASToastTypeError);
          return;
        }
        // An empty message falls back to the error's description when there is an error; the same
        // rule holds for the other requests of this screen.
        RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
        keep->requestVertifyImage();
      });
}

// Called when the captcha row is built, on a tap on the picture and after a refused code request.
// A failed fetch leaves both the old id and the old picture in place, so they still match.
void RQASRegisterViewController::requestVertifyImage() {
  // Weak, because an answer that arrives after the screen has gone has nothing left to update.
  std::weak_ptr<RQASRegisterViewController> weak = self();
  RQAS_userManager().requestCaptchaSuccess(
      [weak](const std::optional<std::string>& id, const std::vector<uint8_t>& bytes) {
        // A picture that cannot be shown fails the fetch: the id kept must
        // stay the one of the picture on screen.
        auto image = RQAS_captchaImage(bytes);
        if (!image) {
          RQASToastView::showWithMessage(RQAS_kitText("图片数据格式错误"), RQASToastTypeError);
          return;
        }
        auto s = weak.lock();
        if (!s) return;
        s->captchaId_ = id;
        if (s->captchaImage_) s->captchaImage_->setBackgroundImage(image, uikit::Normal);
      },
      [](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
      });
}

void RQASRegisterViewController::registerButtonAction() {
  std::string phone = phoneField_ ? phoneField_->text() : "";
  std::string password = secretField_ ? secretField_->text() : "";
  std::string code = codeField_ ? codeField_->text() : "";
  // The first failing check decides the message: with no phone number and no agreement, just the
  // phone text appears. The agreement is checked here alone, as the button's enabled state depends
  // on the four fields and not on it.
  const char* check = phone.empty()      ? "请输入正确的手机号码"
                      : password.empty() ? "请输入密码"
                      : code.empty()     ? "请输入激活码"
                      : !protocolFlag_   ? "请同意并勾选珂垣用户使用协议"
                                         : nullptr;
  if (check) {
    RQASToastView::showWithMessage(RQAS_kitText(check), RQASToastTypePrompt);
    return;
  }
  // Turned off as the request goes out. Both callbacks must turn it on again, or the user could
  // not retry without editing a field.
  registerButton_->setEnabled(false);
  auto keep = self();
  RQAS_userManager().registerWithPhone(
      numberToSend(phone, currentModel_), password, code,
      [keep](std::shared_ptr<RQUserModel>) {
        keep->registerButton_->setEnabled(true);
        RQASToastView::showWithMessage(RQAS_kitText("注册成功"), RQASToastTypeSuccess);
        auto profile = RQASUserInfoModifyViewController::initWithType(1);
        // Without a navigation controller the success message is all that happens.
        if (auto nav = keep->navigationController(); nav && profile) nav->push(profile, true);
      },
      [keep](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        keep->registerButton_->setEnabled(true);
        RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
      });
}

void RQASRegisterViewController::foldAction() {
  std::weak_ptr<RQASRegisterViewController> weak = self();
  // The manager may have no continent list yet; the chooser then requests one itself. Its block
  // holds this screen weakly, so a choice made after the screen has gone is dropped.
  auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
      RQAS_userManager().continentCountryCodes(), [weak](std::shared_ptr<RQASCountryCodeModel> model) {
        if (auto s = weak.lock()) s->countryChosen(model);
      });
  // The chooser gets a navigation controller of its own and is presented over the form, not pushed
  // onto the form's stack.
  if (chooser) present(RQASBaseNavigationController::make(chooser), true);
}

void RQASRegisterViewController::countryChosen(const std::shared_ptr<RQASCountryCodeModel>& model) {
  // Countries are compared by name, so picking the same one again changes nothing, while another
  // country with the same code still updates the flag.
  if (!model || (currentModel_ && currentModel_->countryName == model->countryName)) return;
  currentModel_ = model;
  // Measured before the text changes, as the difference decides how far the phone field moves.
  double before = countryCodeLabel_->frame().width();
  countryCodeLabel_->setText("+" + model->code);
  countryCodeLabel_->sizeToFit();
  if (phoneField_) {
    uikit::Rect f = phoneField_->frame();
    double shift = countryCodeLabel_->frame().width() - before;
    // The field gives up on the left what the label gains, so its right edge stays put. If the
    // label grows from 30 to 38, a field at 60 with width 200 moves to 68 with width 192.
    phoneField_->setFrame({f.x() + shift, f.y(), f.width() - shift, f.height()});
  }
  updateSelectedCountryImageView(model);
  // Stored in the manager so that the chooser marks this country next time and a rebuilt phone row
  // shows its flag.
  RQAS_userManager().setCurrentCountryCodeModel(model);
}

// Runs when a row of the drop-down is tapped. Unlike countryChosen(), it lays out the label and
// the field from scratch instead of shifting them.
void RQASRegisterViewController::codeChanged(const std::string& code) {
  countryCodeLabel_->setText("+" + code);
  double textWidth = countryCodeLabel_->sizeThatFits({1e6, 20}).width;
  countryCodeLabel_->setFrame({countryCodeLabel_->frame().x(), 20, textWidth, 20});
  double right = countryCodeLabel_->frame().maxX();
  // On a view 320 wide with the label ending at 60, the field starts at 70 with width 200 and so
  // leaves 50 free at the right.
  if (phoneField_) phoneField_->setFrame({right + 10, 20, view()->frame().width() - right - 60, 20});
}

void RQASRegisterViewController::updateSelectedCountryImageView(const std::shared_ptr<RQASCountryCodeModel>& model) {
  // The phone row may not have been built yet, in which case the flag is set when it is.
  if (countryImageView_ && model) countryImageView_->setImageUrl(model->countryFlag);
}

void RQASRegisterViewController::showPasswordAction() {
  if (!secretField_) return;
  secretField_->secureTextEntry = !secretField_->secureTextEntry;
  // Read after the switch above, so the picture matches the new state of the field.
  bool readable = !secretField_->secureTextEntry;
  if (passBtn_) passBtn_->setImage(RQAS_imageNamed(readable ? "show_password_selected" : "show_password"), uikit::Normal);
  RQAS_adaptCursor(*secretField_);
}

void RQASRegisterViewController::protocolBtnAction() {
  // The flag and the picture must change together: registerButtonAction() looks at the flag alone,
  // while the user sees the picture.
  protocolFlag_ = protocolFlag_ ? 0 : 1;
  protocolBtn_->setImage(RQAS_imageNamed(protocolFlag_ ? "check_button" : "uncheck_button"), uikit::Normal);
}

void RQASRegisterViewController::userProtocolAction() {
  auto page = RQASUserProtocolViewController::make();
  if (auto nav = navigationController(); nav && page) nav->push(page, true);
}

void RQASRegisterViewController::MessRegisterButtonAction() {
  auto page = buildFromNib<RQASSMSRegViewController>();
  // Nothing happens when the page's layout could not be built or this screen is in no navigation
  // controller.
  if (auto nav = navigationController(); nav && page) nav->push(page, true);
}

// Shared by a tap on the page and by Return on the last field. It asks all four fields to resign,
// so it need not know which one has the focus.
void RQASRegisterViewController::singleTap() {
  for (const auto* f : {&phoneField_, &secretField_, &captchaField_, &codeField_})
    if (*f) (*f)->resignFirstResponder();
  // Cleared here as well as in the hide handler, so the next show notification resizes the page
  // again.
  isKeyboardShow_ = false;
}

void RQASRegisterViewController::notifyKeyboardWillAppear(const platform::Notification& note) {
  // Done before the check below, so the drop-down folds away on every show notification, even a
  // repeated one.
  tableController_->hideCountryCodeTable();
  // The notification can come again while the keyboard is up; the page is resized for the first
  // one only.
  if (isKeyboardShow_) return;
  isKeyboardShow_ = true;
  // Computed from the view's full height and not from the page's current one, so it does not
  // shrink further each time: 568 with a keyboard of 216 gives 352.
  double height = view()->frame().height() - keyboardHeight(note);
  // Weak, so an animation block that outlives the screen does not keep the page alive.
  std::weak_ptr<uikit::ScrollView> page = contentScrollView_;
  uikit::ViewAnimation::animate(kKeyboardAnimationDuration, [page, height] {
    if (auto p = page.lock()) p->setFrame({p->frame().x(), p->frame().y(), p->frame().width(), height});
  });
}

void RQASRegisterViewController::notifyKeyboardWillDisappear() {
  isKeyboardShow_ = false;
  double height = view()->frame().height();
  std::weak_ptr<uikit::ScrollView> page = contentScrollView_;
  uikit::ViewAnimation::animate(kKeyboardAnimationDuration, [page, height] {
    // Moves the page back to the top as well as restoring its height, whereas the show handler
    // keeps its position.
    if (auto p = page.lock()) p->setFrame({p->frame().x(), 0, p->frame().width(), height});
  });
}

}  // namespace qf::accountkit::ui
