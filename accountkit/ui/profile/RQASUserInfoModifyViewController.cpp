#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"

#include <cstdlib>

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLiteUserInKeychain.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASFingerprintOffer.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/profile/RQASNickNameViewController.h"
#include "accountkit/ui/profile/RQASProfileFields.h"
#include "accountkit/ui/profile/RQASUserInfoTableViewCell.h"
#include "accountkit/ui/web/RQASEditPasswordViewController.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::accountkit::ui {
namespace {

constexpr const char* kNotFilled = "未填写";
constexpr const char* kDefaultBirthday = "1991-01-01";



std::shared_ptr<uikit::Window> keyWindow() { return uikit::Application::shared().keyWindow(); }

}  // namespace

std::shared_ptr<RQASUserInfoModifyViewController> RQASUserInfoModifyViewController::initWithType(long type) {
  auto screen = std::make_shared<RQASUserInfoModifyViewController>();
  if (!screen->initWithNib()) {
    failedToBuild(screen->className());
    return nullptr;
  }
  screen->showSkip_ = type == 1;
  return screen;
}

// The overlays live in the key window, so they go with the screen.
RQASUserInfoModifyViewController::~RQASUserInfoModifyViewController() {
  if (citychoose_) citychoose_->removeFromSuperview();
  if (dateview_) dateview_->removeFromSuperview();
  if (genderSheet_) genderSheet_->removeFromSuperview();
}

std::shared_ptr<RQASUserInfoModifyViewController> RQASUserInfoModifyViewController::self() {
  return std::static_pointer_cast<RQASUserInfoModifyViewController>(sharedController());
}

double RQASUserInfoModifyViewController::birthdayWheelHeight() {
  return std::strtod(platform::Device::current().systemVersion.c_str(), nullptr) >= 9 ? 110 : 140;
}

void RQASUserInfoModifyViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  auto me = self();
  std::weak_ptr<RQASUserInfoModifyViewController> weak = me;
  usermodel_ = RQAS_userManager().currentUser();

  double height = 276;
  if (!showSkip_) {
    supportedTouchId_ = RQASDeviceManager::systemSupportedTouchID();
    height = supportedTouchId_ ? 438 : 384;
  }
  double width = view()->bounds().size.width;
  myTableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, width, height});
  myTableView_->backgroundColor = uikit::Color::white();
  myTableView_->scrollEnabled = false;
  myTableView_->separatorNone = true;
  myTableView_->bounces = true;
  myTableView_->registerCell(RQASUserInfoTableViewCell::kReuseIdentifier,
                             [] { return RQASUserInfoTableViewCell::make(); });
  myTableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(me));
  myTableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(me));
  myTableView_->setTableFooterView(std::make_shared<uikit::View>());
  view()->addSubview(myTableView_);

  if (showSkip_) {
    saveButton_ = std::make_shared<uikit::Button>(uikit::Rect{20, height + 20, width - 40, 38});
    saveButton_->setEnabled(false);
    saveButton_->setBackgroundImage(RQAS_imageNamed("login_btn_blue"), uikit::Normal);
    saveButton_->setBackgroundImage(RQAS_imageNamed("login_btn_gray"), uikit::Disabled);
    saveButton_->setTitle(RQAS_kitText("保存"));
    saveButton_->setTitleColor(uikit::Color::white());
    saveButton_->titleLabel()->font = uikit::Font::system(18);
    saveButton_->layer()->cornerRadius = 5;
    saveButton_->setClipsToBounds(true);
    saveButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->saveButtonAction(); },
                           uikit::TouchUpInside);
    view()->addSubview(saveButton_);
  }

  view()->backgroundColor = uikit::Color::rgb(241, 241, 241);
  setTitle(RQAS_kitText("个人信息"));
  if (showSkip_) {
    auto skip = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 40, 20});
    skip->setTitle(RQAS_kitText("跳过"));
    skip->titleLabel()->font = uikit::Font::system(15);
    skip->setTitleColor(uikit::Color::rgb(49, 161, 226));
    skip->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->skipButtonButtonPressed(); },
                    uikit::TouchUpInside);
    navigationItem().setRightBarButtonItem(uikit::BarButtonItem::withCustomView(skip));
  }
  // Observed once for the screen's life: every appearance would add one more.
  updateObserver_ = platform::NotificationCenter::defaultCenter().addObserver<RQASUserInfoModifyViewController>(
      me, kRQASDidUpdateInfoNotification, nullptr,
      [](RQASUserInfoModifyViewController& s, const platform::Notification& n) { s.userInfoDidUpdate(n); });
  checkRegionData();
  RQAS_recordEvent("page_userinfo_PV");
}

void RQASUserInfoModifyViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) {
    auto& bar = nav->navigationBar();
    bar->shadowImage = RQAS_imageWithColor(uikit::Color::clear(), {1, 1});
    bar->setBackgroundImage(RQAS_imageWithColor(RQAS_colorWithRGBHex(0xF8F8F8), {1, 1}));
  }
  if (!barStrip_) {
    barStrip_ = std::make_shared<uikit::View>(uikit::Rect{0, -64, uikit::Screen::width(), 64});
    barStrip_->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
    view()->insertSubview(barStrip_, 0);
  }
  bool supported = RQASDeviceManager::systemSupportedTouchID();
  if (supported != supportedTouchId_) {
    supportedTouchId_ = supported;
    myTableView_->reloadData();
  }
  if (supportedTouchId_) touchIdOn_ = RQASUserManager::readCustomTouchIdFromAppSetting().value_or(false);
}

int RQASUserInfoModifyViewController::numberOfSections(uikit::TableView&) {
  if (showSkip_) return 2;
  return supportedTouchId_ ? 5 : 4;
}

std::shared_ptr<uikit::View> RQASUserInfoModifyViewController::viewForHeader(uikit::TableView& table, int) {
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, table.frame().size.width, 10});
  header->backgroundColor = uikit::Color::rgb(250, 250, 250);
  return header;
}

std::shared_ptr<uikit::TableViewCell> RQASUserInfoModifyViewController::cellForRow(uikit::TableView& table,
                                                                                   uikit::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<RQASUserInfoTableViewCell>(
      table.dequeueReusableCell(RQASUserInfoTableViewCell::kReuseIdentifier));
  if (!cell) cell = RQASUserInfoTableViewCell::make();
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  double w = uikit::Screen::width();
  auto& content = cell->contentView();
  auto me = self();

  if (ip.section == 0) {
    cell->tittleLabel->setText(RQAS_kitText("头像"));
    cell->tittleLabel->setFrame({20, 31, 60, 18});
    cell->tLine->hidden = false;
    cell->bLine->hidden = false;
    cell->bLine->setFrame({0, 79, w, 1});
    cell->rightLabel->hidden = true;
    if (headimage_) headimage_->removeFromSuperview();
    headimage_ = std::make_shared<uikit::ImageView>(uikit::Rect{w - 90, 11, 57, 57});
    headimage_->layer()->cornerRadius = 27.5;
    headimage_->setClipsToBounds(true);
    headimage_->accessibilityIdentifier = "profileAvatar";
    content->addSubview(headimage_);
    auto placeholder = RQAS_imageNamed("headimage");
    if (usermodel_ && usermodel_->avatar70) {
      uikit::ImageLoader::shared().loadImage(headimage_, *usermodel_->avatar70, placeholder, nullptr);
    } else {
      headimage_->setImage(placeholder);
    }
  } else if (ip.section == 1) {
    static const char* titles[] = {"昵称", "性别", "生日", "地区"};
    cell->tittleLabel->setText(RQAS_kitText(titles[ip.row < 4 ? ip.row : 0]));
    if (ip.row == 0) {
      cell->tLine->hidden = false;
      cell->cellLine->hidden = false;
      cell->nicknameText->hidden = false;
      cell->rightLabel->hidden = true;
      cell->accessoryType = uikit::TableViewCell::AccessoryType::DisclosureIndicator;
      nicknameLabel_ = cell->nicknameText;
      nicknameLabel_->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(me));
      nicknameLabel_->backgroundColor = uikit::Color::clear();
      nicknameLabel_->textAlignment = uikit::TextAlignment::Right;
      nicknameLabel_->textColor = uikit::Color::rgb(161, 161, 161);
      nicknameLabel_->font = uikit::Font::system(13);
      nicknameLabel_->accessibilityIdentifier = "profileNickname";
      if (usermodel_ && !usermodel_->nickname.empty()) {
        nicknameLabel_->setText(usermodel_->nickname);
      } else {
        nicknameLabel_->placeholder = RQAS_kitText(kNotFilled);
      }
      resizeNicknameField();
    } else if (ip.row == 1) {
      cell->cellLine->hidden = false;
      sexLabel_ = cell->rightLabel;
      if (!usermodel_) {
        sexLabel_->setText(RQAS_kitText(kNotFilled));
      } else if (auto text = RQASProfileFields::genderText(usermodel_->gender)) {
        sexLabel_->setText(*text);
      }
    } else if (ip.row == 2) {
      cell->cellLine->hidden = false;
      dateLabel_ = cell->rightLabel;
      std::string day = usermodel_ && usermodel_->birthday ? RQAS_dayStringFromDate(*usermodel_->birthday) : "";
      dateLabel_->setText(day.empty() ? RQAS_kitText(kNotFilled) : day);
    } else {
      cell->bLine->hidden = false;
      addressLabel_ = cell->rightLabel;
      if (usermodel_ && !RQAS_isBlankString(usermodel_->city)) {
        std::string province = RQAS_isBlankString(usermodel_->province) ? "" : usermodel_->province;
        addressLabel_->setText(province + " " + usermodel_->city);
      } else {
        addressLabel_->setText(RQAS_kitText(kNotFilled));
      }
    }
  } else if (isPasswordSection(ip.section)) {
    cell->tittleLabel->setText(RQAS_kitText("修改密码"));
    cell->tLine->hidden = false;
    cell->bLine->hidden = false;
    cell->rightLabel->hidden = true;
    cell->accessoryType = uikit::TableViewCell::AccessoryType::DisclosureIndicator;
  } else if (isTouchIdSection(ip.section)) {
    cell->tittleLabel->setText(RQAS_kitText("使用Touch ID登录"));
    cell->touchIdSwitch->hidden = false;
    cell->tLine->hidden = false;
    cell->bLine->hidden = false;
    cell->rightLabel->hidden = true;
    cell->touchIdSwitch->setOn(touchIdOn_);
    std::weak_ptr<RQASUserInfoModifyViewController> weak = me;
    cell->touchIdSwitch->removeTarget(nullptr);
    cell->touchIdSwitch->addAction(
        [weak](uikit::Control& c) {
          if (auto s = weak.lock()) s->switchAction(static_cast<uikit::Switch&>(c));
        },
        uikit::ValueChanged);
    cell->tittleLabel->sizeToFit();
  } else if (isLogoutSection(ip.section)) {
    cell->tittleLabel->setText(RQAS_kitText("退出登录"));
    cell->tLine->hidden = false;
    cell->bLine->hidden = false;
    cell->rightLabel->hidden = true;
    cell->touchIdSwitch->hidden = true;
    cell->tittleLabel->sizeToFit();
    auto f = cell->tittleLabel->frame();
    cell->tittleLabel->setFrame(
        {{table.frame().size.width / 2 - f.size.width / 2, 44.0 / 2 - f.size.height / 2}, f.size});
    return cell;
  }
  cell->tittleLabel->sizeToFit();
  return cell;
}

void RQASUserInfoModifyViewController::resizeNicknameField() {
  if (!nicknameLabel_) return;
  const std::string& shown = nicknameLabel_->text().empty() ? nicknameLabel_->placeholder : nicknameLabel_->text();
  double w = uikit::Screen::width();
  double width = std::min(uikit::TextMetrics::measure(shown, uikit::Font::system(13)).width, w - 120);
  nicknameLabel_->setFrame({w - 29 - width, 11, width, 22});
}

void RQASUserInfoModifyViewController::didSelectRow(uikit::TableView&, uikit::IndexPath ip) {
  if (nicknameLabel_) nicknameLabel_->resignFirstResponder();
  if (ip.section == 0) {
    showheadImageSheet();
  } else if (ip.section == 1) {
    if (ip.row == 0) openNicknameEditor();
    if (ip.row == 1) showGenderSheet();
    if (ip.row == 2) showDatePicker();
    if (ip.row == 3) showCityChooser();
  } else if (isPasswordSection(ip.section)) {
    changePassword();
  } else if (isLogoutSection(ip.section)) {
    confirmLogout();
  }
}

bool RQASUserInfoModifyViewController::textFieldShouldBeginEditing(uikit::TextField&) {
  openNicknameEditor();
  return false;
}

void RQASUserInfoModifyViewController::openNicknameEditor() {
  RQAS_recordEvent("page_userinfo_click_Nickname");
  auto editor = RQASNickNameViewController::initFromNibWithUserModel(usermodel_);
  if (auto nav = navigationController(); nav && editor) nav->push(editor, true);
}

void RQASUserInfoModifyViewController::userInfoDidUpdate(const platform::Notification& note) {
  const auto* user = std::any_cast<std::shared_ptr<RQUserModel>>(&note.object);
  if (!user || !*user) return;
  usermodel_ = *user;
  if (!nicknameLabel_) return;
  if (usermodel_->nickname != nicknameLabel_->text()) {
    enableSave();
    nicknameLabel_->setText(usermodel_->nickname);
  }
  resizeNicknameField();
}

void RQASUserInfoModifyViewController::enableSave() {
  if (saveButton_) saveButton_->setEnabled(true);
}

// Gender.

void RQASUserInfoModifyViewController::showGenderSheet() {
  if (genderSheet_) genderSheet_->removeFromSuperview();
  genderSheet_ = RQASActionSheet::make("", std::static_pointer_cast<RQActionSheetDelegate>(self()),
                                       {RQAS_kitText("女"), RQAS_kitText("男")});
  genderSheet_->type = 1;
  genderSheet_->tag = kGenderSheetTag;
  genderSheet_->isSelectImage = true;
  genderSheet_->showInView(keyWindow());
  std::string shown = sexLabel_ ? sexLabel_->text() : "";
  if (shown == RQAS_kitText("男")) {
    sexStr_ = RQAS_kitText("男");
    genderSheet_->secondimage()->hidden = false;
  } else if (shown == RQAS_kitText("女")) {
    sexStr_ = RQAS_kitText("女");
    genderSheet_->firstimage()->hidden = false;
  }
}

void RQASUserInfoModifyViewController::quorActionSheetActionAtIndex(RQASActionSheet& sheet, long index) {
  if (sheet.tag == kAvatarSheetTag) {
    if (index == 0) LocalPhoto();
    if (index == 1) takePhoto();
    return;
  }
  if (sheet.tag != kGenderSheetTag) return;
  enableSave();
  if (index == 0) {
    sheet.firstimage()->hidden = false;
    sheet.secondimage()->hidden = true;
    sexStr_ = RQAS_kitText("女");
  } else if (index == 1) {
    sheet.firstimage()->hidden = true;
    sheet.secondimage()->hidden = false;
    sexStr_ = RQAS_kitText("男");
  } else if (index == 3) {
    if (sexStr_.empty()) sexStr_ = RQAS_kitText(kNotFilled);
    if (sexLabel_) sexLabel_->setText(sexStr_);
    sheet.clickBodyView();
    if (!showSkip_) saveButtonAction();
  }
}

// Birthday.

void RQASUserInfoModifyViewController::buildDatePicker() {
  auto window = keyWindow();
  double width = view()->bounds().size.width, screenH = uikit::Screen::height();
  double h = birthdayWheelHeight(), panelH = h + 40;
  std::weak_ptr<RQASUserInfoModifyViewController> weak = self();
  dateview_ = std::make_shared<uikit::Button>(uikit::Rect{0, 0, width, screenH});
  dateview_->backgroundColor = uikit::Color::black(0.2);
  dateview_->accessibilityIdentifier = "birthdayDimming";
  dateview_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->hideDatePicker(); },
                       uikit::TouchUpInside);
  if (window) window->addSubview(dateview_);
  datePicker_ = std::make_shared<uikit::View>(uikit::Rect{0, screenH - panelH, width, panelH});
  datePicker_->backgroundColor = uikit::Color::white();
  dateview_->addSubview(datePicker_);
  dateP_ = std::make_shared<uikit::DatePicker>(uikit::Rect{0, 0, width, h});
  dateP_->datePickerMode = uikit::DatePicker::Mode::Date;
  dateP_->tag = kBirthdayWheelTag;
  std::string language = RQAS_userManager().language();
  dateP_->locale = language == "zh-cn" ? "zh_CN" : language == "zh-hk" ? "zh-Hant_CN" : "en_CN";
  dateP_->setMaximumDate(platform::RunLoop::main().wallSeconds());
  if (usermodel_ && usermodel_->birthday) {
    dateP_->setDate(*usermodel_->birthday);
  } else if (auto day = RQAS_dateFromString(kDefaultBirthday, "yyyy-MM-dd")) {
    dateP_->setDate(*day);
  }
  datePicker_->addSubview(dateP_);
  auto confirm = std::make_shared<uikit::Button>(uikit::Rect{0, h, width, 40});
  confirm->backgroundColor = uikit::Color::rgb(49, 162, 227);
  confirm->setTitle(RQAS_kitText("确定"));
  confirm->setTitleColor(uikit::Color::white());
  confirm->titleLabel()->font = uikit::Font::system(15);
  confirm->accessibilityIdentifier = "birthdayConfirm";
  confirm->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->dateSaveButtonAction(); },
                     uikit::TouchUpInside);
  datePicker_->addSubview(confirm);
}

void RQASUserInfoModifyViewController::showDatePicker() {
  if (!dateview_) buildDatePicker();
  double screenH = uikit::Screen::height();
  dateview_->hidden = false;
  datePicker_->hidden = false;
  dateview_->alpha = 0;
  auto f = datePicker_->frame();
  datePicker_->setFrame({{f.origin.x, screenH}, f.size});
  if (auto window = keyWindow()) window->bringSubviewToFront(dateview_);
  auto dim = dateview_;
  auto panel = datePicker_;
  uikit::ViewAnimation::animate(kShowDuration, [dim, panel, screenH] {
    dim->alpha = 1;
    auto f = panel->frame();
    panel->setFrame({{f.origin.x, screenH - f.size.height}, f.size});
  });
}

void RQASUserInfoModifyViewController::hideDatePicker() {
  if (!dateview_) return;
  auto dim = dateview_;
  auto panel = datePicker_;
  double height = view()->bounds().size.height;
  uikit::ViewAnimation::animate(
      kHideDuration,
      [dim, panel, height] {
        auto f = panel->frame();
        panel->setFrame({{f.origin.x, height}, f.size});
        dim->alpha = 0;
      },
      [dim, panel](bool) {
        dim->hidden = true;
        panel->hidden = true;
      });
}

void RQASUserInfoModifyViewController::dateSaveButtonAction() {
  enableSave();
  if (dateLabel_ && dateP_) dateLabel_->setText(RQAS_dayStringFromDate(dateP_->date()));
  hideDatePicker();
  if (!showSkip_) saveButtonAction();
}

// Region.

void RQASUserInfoModifyViewController::checkRegionData() {
  auto& m = RQAS_userManager();
  if (m.innerRegionArray()) return;
  if (m.currentCountryInfoModel()) {
    m.requestRegionInfoSuccess(nullptr, nullptr);
    return;
  }
  m.requestCountryInfoWithPlatform(
      m.platform(), m.region(), [](const nlohmann::json&) { RQAS_userManager().requestRegionInfoSuccess(nullptr, nullptr); },
      [](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message);
        RQAS_userManager().requestRegionInfoSuccess(nullptr, nullptr);
      });
}

void RQASUserInfoModifyViewController::showCityChooser() {
  if (!RQAS_userManager().innerRegionArray()) {
    RQASToastView::showWithMessage(RQAS_kitText("未获取到地区信息"));
    return;
  }
  std::string province = usermodel_ ? usermodel_->province : "", city = usermodel_ ? usermodel_->city : "";
  if (!citychoose_) {
    citychoose_ = RQASCityChooseVC::initWithFrame({0, 0, view()->bounds().size.width, uikit::Screen::height()},
                                                  province, city);
    citychoose_->citydelegate = std::static_pointer_cast<RQASCityChooseVCDelegate>(self());
    if (auto window = keyWindow()) window->addSubview(citychoose_);
  }
  if (auto window = keyWindow()) window->bringSubviewToFront(citychoose_);
  citychoose_->showProvStr(province, city);
}

void RQASUserInfoModifyViewController::addressSaveButtonAction(const std::string& province, const std::string& city) {
  enableSave();
  if (citychoose_) citychoose_->hidden = true;
  province_ = province;
  city_ = city;
  if (addressLabel_) addressLabel_->setText(province + " " + city);
  if (!showSkip_) saveButtonAction();
}

// Save and the fingerprint offer.

void RQASUserInfoModifyViewController::saveButtonAction() {
  if (!usermodel_) return;
  std::string gender = RQASProfileFields::genderCodeForLabel(sexLabel_ ? sexLabel_->text() : "");
  std::optional<std::string> birthday;
  if (dateLabel_ && dateLabel_->text() != RQAS_kitText(kNotFilled)) birthday = dateLabel_->text();
  std::string nickname = nicknameLabel_ ? nicknameLabel_->text() : "";
  if (RQAS_isBlankString(nickname)) {
    RQASToastView::showWithMessage(RQAS_kitText("昵称不可为空"), 2u);
    return;
  }
  if (addressLabel_ && addressLabel_->text() == RQAS_kitText(kNotFilled)) {
    province_.reset();
    city_.reset();
  }
  if (saveButton_) saveButton_->setEnabled(false);
  // A save holds the screen to its end: a user who goes back meanwhile still
  // hears how it went and, after a registration, gets the fingerprint offer.
  auto s = self();
  kitNavigation_ = navigationController();
  RQAS_userManager().modifyUserInfoWithUid(
      usermodel_->uid, gender, birthday, nickname, province_, city_,
      [s](const nlohmann::json&) {
        s->enableSave();
        RQASToastView::showWithMessage(RQAS_kitText("保存成功"), 1u);
        s->usermodel_ = RQAS_userManager().currentUser();
        if (s->showSkip_) s->offerFingerprintLogin();
      },
      [s](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        s->enableSave();
        RQASToastView::showWithMessage(message, 4u);
      });
}

void RQASUserInfoModifyViewController::offerFingerprintLogin() {
  auto s = self();
  // A screen already left asks from whatever shows now.
  bool shown = isViewLoaded() && view()->window();
  RQAS_offerFingerprintLogin(shown ? this : nullptr, usermodel_, [s](bool) { s->skipButtonButtonPressed(); });
}

void RQASUserInfoModifyViewController::skipButtonButtonPressed() {
  // Left during a save, the screen still closes the kit it was shown in.
  auto nav = navigationController();
  if (!nav) nav = kitNavigation_.lock();
  if (nav) {
    nav->dismiss(true, nullptr);
  } else {
    dismiss(true, nullptr);
  }
}

// Settings rows.

void RQASUserInfoModifyViewController::changePassword() {
  if (!usermodel_ || !usermodel_->canEditPassword()) {
    RQASToastView::showWithMessage(RQAS_kitText("第三方登录用户暂无初始密码"), 2u);
    return;
  }
  RQAS_recordEvent("page_userinfo_click_ResetPassword");
  auto page = RQASEditPasswordViewController::make();
  if (auto nav = navigationController(); nav && page) nav->push(page, true);
}

void RQASUserInfoModifyViewController::switchAction(uikit::Switch& sender) {
  RQASUserManager::setCustomTouchIdInAppSetting(sender.isOn());
}

void RQASUserInfoModifyViewController::confirmLogout() {
  std::weak_ptr<RQASUserInfoModifyViewController> weak = self();
  auto alert = std::make_shared<RQASMixAlertObject>();
  alert->showAlertViewFrom(
      this, RQAS_kitText("提示"), RQAS_kitText("退出帐号后将无法同步个人信息，是否确认退出"), RQAS_kitText("退出"),
      [weak] {
        RQAS_recordEvent("page_userinfo_click_Signout");
        RQAS_userManager().logout();
        if (auto s = weak.lock()) s->dismissSelf();
      },
      RQAS_kitText("取消"), [] {});
}

// The avatar.

void RQASUserInfoModifyViewController::showheadImageSheet() {
  auto sheet = RQASActionSheet::make("", std::static_pointer_cast<RQActionSheetDelegate>(self()));
  sheet->tag = kAvatarSheetTag;
  sheet->isSelectImage = true;
  sheet->type = 0;
  sheet->addActionWithTitle(RQAS_kitText("从相册选取"));
  sheet->addActionWithTitle(RQAS_kitText("拍照上传"));
  sheet->showInView(keyWindow());
}

void RQASUserInfoModifyViewController::LocalPhoto() {
  presentPicker(platform::media::ImagePickerController::SourceType::PhotoLibrary);
}

void RQASUserInfoModifyViewController::takePhoto() {
  presentPicker(platform::media::ImagePickerController::SourceType::Camera);
}

void RQASUserInfoModifyViewController::presentPicker(platform::media::ImagePickerController::SourceType source) {
  if (!platform::media::ImagePickerController::isSourceTypeAvailable(source)) return;
  auto picker = platform::media::ImagePickerController::make(source);
  if (!picker) return;
  picker->allowsEditing = true;
  picker->delegate = std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(self());
  present(picker, true);
}

std::shared_ptr<uikit::Image> RQASUserInfoModifyViewController::scaleImage(const std::shared_ptr<uikit::Image>& image,
                                                                          float scale) {
  if (!image) return nullptr;
  return platform::media::ImageCodec::shared().redraw(
      *image, {image->size().width * static_cast<double>(scale), image->size().height * static_cast<double>(scale)});
}

void RQASUserInfoModifyViewController::imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                                                   const platform::media::PickedMedia& media) {
  if (media.mediaType != platform::media::ImagePickerController::kImageType) return;
  auto scaled = scaleImage(media.editedImage, kAvatarScale);
  std::vector<uint8_t> data;
  if (scaled) {
    auto& codec = platform::media::ImageCodec::shared();
    data = codec.encodePNG(*scaled);
    if (data.empty()) data = codec.encodeJPEG(*scaled, 1.0);
  }
  picker.dismiss(true);
  // The service refuses empty data; a picture that gives none changes nothing.
  if (data.empty()) {
    RQASLogger::logWithType(RQASLogTypeWarning, "The picked picture could not be encoded; the avatar is unchanged");
    return;
  }
  if (data.size() >= kAvatarLimit) {
    RQASToastView::showWithMessage(RQAS_kitText("图片大于5M"), 2u);
    return;
  }
  uploadAvatar(data, scaled);
}

void RQASUserInfoModifyViewController::uploadAvatar(const std::vector<uint8_t>& data,
                                                    const std::shared_ptr<uikit::Image>& picture) {
  RQASToastView::showActivityIndicatorWithMessage(RQAS_kitText("正在上传"));
  std::weak_ptr<RQASUserInfoModifyViewController> weak = self();
  RQAS_userManager().updateUserHeadImage(
      data,
      [weak, picture](const nlohmann::json&) {
        RQASToastView::showWithMessage(RQAS_kitText("修改成功"), 1u);
        auto s = weak.lock();
        if (!s) return;
        if (s->headimage_) s->headimage_->setImage(picture);
        s->updateUserInfoModel();
      },
      [](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        // An accepted answer without the new addresses carries no message.
        RQASToastView::showWithMessage(RQAS_isBlankString(message) ? RQAS_kitText("数据结构错误") : message, 4u);
      });
}

void RQASUserInfoModifyViewController::updateUserInfoModel() {
  if (!usermodel_) return;
  std::weak_ptr<RQASUserInfoModifyViewController> weak = self();
  RQAS_userManager().updateUserInfoWithUID(
      usermodel_->uid,
      [weak](std::shared_ptr<RQUserModel>) {
        if (auto s = weak.lock()) s->usermodel_ = RQAS_userManager().currentUser();
      },
      [](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(message, 4u);
      });
}

void RQASUserInfoModifyViewController::imagePickerDidCancel(platform::media::ImagePickerController& picker) {
  picker.dismiss(true);
}

}  // namespace qf::accountkit::ui
