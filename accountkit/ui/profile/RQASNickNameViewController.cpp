#include "accountkit/ui/profile/RQASNickNameViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/profile/RQASProfileFields.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {

void RQASNickNameViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
    double width = root->bounds().size.width;
    auto field = std::make_shared<uikit::TextField>(uikit::Rect{15, 20, width - 30, 44});
    field->accessibilityIdentifier = "nicknameField";
    root->addSubview(field);
    auto tip = std::make_shared<uikit::Label>(uikit::Rect{15, 72, width - 30, 36});
    tip->numberOfLines = 0;
    tip->font = uikit::Font::system(12);
    tip->setText(RQAS_kitText("4-32个字符，可由中英文、数字、“_”、“-”组成"));
    root->addSubview(tip);
    uikit::LayoutLoad load;
    load.topLevelObjects.push_back(root);
    load.connect("textField", std::static_pointer_cast<uikit::View>(field));
    load.connect("tipLabel", std::static_pointer_cast<uikit::View>(tip));
    return load;
  });
}

std::shared_ptr<RQASNickNameViewController> RQASNickNameViewController::initFromNibWithUserModel(
    std::shared_ptr<RQUserModel> user) {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
  auto screen = std::make_shared<RQASNickNameViewController>();
  if (!screen->initWithNib()) {
    failedToBuild(screen->className());
    return nullptr;
  }
  screen->currentModel_ = std::move(user);
  return screen;
}

std::shared_ptr<RQASNickNameViewController> RQASNickNameViewController::make() {
  auto user = RQASUserManager::defaultUserManager().currentUser();
  if (!user) return nullptr;
  return initFromNibWithUserModel(std::move(user));
}

bool RQASNickNameViewController::isValidNickname(const std::string& text) {
  size_t units = uikit::utf16::toUtf16(text).size();
  return units >= kMinLength && units <= kMaxLength;
}

std::shared_ptr<uikit::TextField> RQASNickNameViewController::textField() const {
  return layoutLoad().outlet<uikit::TextField>("textField");
}

std::shared_ptr<uikit::Label> RQASNickNameViewController::tipLabel() const {
  return layoutLoad().outlet<uikit::Label>("tipLabel");
}

bool RQASNickNameViewController::isRootOfNavigation() const {
  auto nav = navigationController();
  return !nav || nav->viewControllers().empty() || nav->viewControllers().front().get() == this;
}

void RQASNickNameViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  setTitle(RQAS_kitText("昵称"));
  std::weak_ptr<RQASNickNameViewController> weak =
      std::static_pointer_cast<RQASNickNameViewController>(sharedController());

  saveButton_ = std::make_shared<uikit::Button>();
  saveButton_->setTitle(RQAS_kitText("保存"));
  saveButton_->setTitleColor(RQAS_colorWithRGBHex(0x00A0E9), uikit::Selected);
  saveButton_->setTitleColor(uikit::Color::rgb(170, 170, 170), uikit::Normal);
  saveButton_->sizeToFit();
  saveButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->save(); }, uikit::TouchUpInside);
  saveButton_->setEnabled(false);
  navigationItem().setRightBarButtonItem(uikit::BarButtonItem::withCustomView(saveButton_));

  if (isRootOfNavigation()) {
    auto back = std::make_shared<uikit::Button>(uikit::Rect{0, 0, 20, 20});
    back->setImage(RQAS_imageNamed("nav_back_button"), uikit::Normal);
    back->setImage(RQAS_imageNamed("nav_back_button_selected"), uikit::Selected);
    back->setTitleColor(uikit::Color::black(), uikit::Normal);
    back->accessibilityIdentifier = "nav_back_button";
    back->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->dismissSelf(); }, uikit::TouchUpInside);
    navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(back));
  }

  view()->backgroundColor = RQAS_colorWithRGBHex(0xFAFAFA);
  if (auto field = textField()) {
    field->setText(currentModel_ ? currentModel_->nickname : "");
    field->textColor = RQAS_colorWithRGBHex(0x333333);
    field->textAlignment = uikit::TextAlignment::Left;
    field->setRightViewMode(uikit::TextField::ViewMode::Always);
    field->returnKeyType = uikit::ReturnKeyType::Done;
    field->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(weak.lock()));
    field->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->textFieldDidChange(); },
                     uikit::EditingChanged);
  }
  if (auto tip = tipLabel()) tip->textColor = RQAS_colorWithRGBHex(0x999999);
}

bool RQASNickNameViewController::textFieldShouldReturn(uikit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void RQASNickNameViewController::textFieldDidChange() {
  auto field = textField();
  if (!field || field->text().empty()) return;
  const std::string& text = field->text();
  bool changed = !currentModel_ || text != currentModel_->nickname;
  bool on = changed && isValidNickname(text);
  saveButton_->setEnabled(on);
  saveButton_->setSelected(on);
}

void RQASNickNameViewController::save() {
  auto field = textField();
  if (field) field->resignFirstResponder();
  std::string text = field ? field->text() : "";
  if (!isValidNickname(text)) {
    RQASToastView::showWithMessage(RQAS_kitText("请确保昵称输入符合规则"));
    return;
  }
  if (!currentModel_) return;
  // A save holds the screen to its end, so a user who has gone back meanwhile
  // still hears how it went; the leave after a success then has nothing to close.
  auto self = std::static_pointer_cast<RQASNickNameViewController>(sharedController());
  std::optional<std::string> birthday;
  if (currentModel_->birthday) birthday = RQAS_dayStringFromDate(*currentModel_->birthday);
  auto optional = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
  RQASUserManager::defaultUserManager().modifyUserInfoWithUid(
      currentModel_->uid, RQASProfileFields::genderCode(currentModel_->gender), birthday, text,
      optional(currentModel_->province), optional(currentModel_->city),
      [self](const nlohmann::json&) {
        self->saveButton_->setEnabled(true);
        RQASToastView::showWithMessage(RQAS_kitText("保存成功"), 1u);
        if (auto fresh = RQASUserManager::defaultUserManager().currentUser()) self->currentModel_ = fresh;
        self->saved_ = true;
        self->popSelf();
      },
      [self](const std::optional<RQASError>&, const nlohmann::json&, const std::string& message) {
        self->saveButton_->setEnabled(true);
        RQASToastView::showWithMessage(message, 4u);
      });
}

void RQASNickNameViewController::leaveAsking(bool localised, void (RQASNickNameViewController::*leave)()) {
  if (auto field = textField()) field->resignFirstResponder();
  if (saved_) {
    if (isRootOfNavigation()) {
      leaveByDismiss();
    } else {
      leaveByPop();
    }
    return;
  }
  if (!saveButton_ || !saveButton_->enabled()) {
    (this->*leave)();
    return;
  }
  auto text = [localised](const char* key) { return localised ? RQAS_kitText(key) : std::string(key); };
  std::weak_ptr<RQASNickNameViewController> weak =
      std::static_pointer_cast<RQASNickNameViewController>(sharedController());
  auto alert = std::make_shared<RQASMixAlertObject>();
  alert->showAlertViewFrom(
      this, text("提示"), text("昵称已修改，是否保存"), text("放弃"),
      [weak, leave] { if (auto s = weak.lock()) ((*s).*leave)(); }, text("保存"),
      [weak] { if (auto s = weak.lock()) s->save(); });
}

void RQASNickNameViewController::popSelf() { leaveAsking(true, &RQASNickNameViewController::leaveByPop); }

void RQASNickNameViewController::dismissSelf() {
  leaveAsking(false, &RQASNickNameViewController::leaveByDismiss);
}

}  // namespace qf::accountkit::ui
