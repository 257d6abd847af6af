/*
 * Shows a form for a staff account and password, has the server check them and opens a product
 * list when they are accepted. Text changes decide whether the check button is enabled, and the
 * button sends the input together with the session token. A rejection brings up a box offering to
 * leave or to try again. The keyboard handlers move the scroll view according to the field
 * remembered in editingField_, and put it back afterwards. viewDidLoad() builds all the views
 * before it registers the observers, since the handlers use those views.
 */
#include "features/wealth/ZQRStaffViewController.h"

#include <cmath>

#include "features/wealth/ZQRFixedFinancialViewController.h"
#include "features/wealth/models/ZQRStaffValidationModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "session/ZQRUserInfoCenter.h"
#include "ui/DialogView.h"
#include "ui/ZQRButton.h"

namespace qf::wealth {
namespace {

[[maybe_unused]] const bool registeredZQRStaffViewController =
    platform::ClassRegistry::shared().registerType<ZQRStaffViewController, uikit::ViewController>(
        "ZQRStaffViewController", "ZQRBaseViewController");

using uikit::Color;
using uikit::Font;
using uikit::Rect;

// Used for both the rise and the fall of the form, so the two movements match.
constexpr double kKeyboardSeconds = 0.25;
constexpr unsigned kKeyboardCurve = 7u << 16;
constexpr double kBoxInSeconds = 0.3;
constexpr double kBoxOutSeconds = 0.25;
constexpr double kBoxStartScale = 0.3;

// Takes the height from the fourth number of "frameEnd": [0, 451, 375, 216] gives 216. If the
// entry is missing, has another length or holds no number there, the keyboard's standard height is
// used.
double keyboardHeight(const platform::Notification& note) {
  const auto& info = note.userInfo;
  if (!info.is_object() || !info.contains("frameEnd")) return uikit::Keyboard::kHeight;
  const auto& frame = info["frameEnd"];
  if (!frame.is_array() || frame.size() != 4 || !frame[3].is_number()) return uikit::Keyboard::kHeight;
  return frame[3].get<double>();
}

// Serves only to test whether the account holds more than spaces; the text that is sent comes from
// trimmedAccount() and keeps its inner spaces.
std::string withoutSpaces(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Leading and trailing spaces and tabs go; the inside stays as typed.
std::string trimmedAccount(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text has to leave here, because substr() throws when it starts at npos.
  if (first == std::string::npos) return {};
  // For " ab c " the first kept position is 1 and the last is 4, so 4 - 1 + 1 = 4 characters
  // remain: "ab c".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::shared_ptr<uikit::TextField> makeField(double y, const std::string& placeholder) {
  auto field = std::make_shared<uikit::TextField>(Rect{20, y, uikit::Screen::width() - 40, 44});
  field->placeholder = placeholder;
  field->font = Font::system(15);
  field->backgroundColor = Color::white();
  return field;
}

}  // namespace

ZQRStaffViewController::~ZQRStaffViewController() = default;

// Without a navigation controller or bar the answer is yes. viewDidLoad() and keyboardWillHide()
// both ask here, so the form returns to the position it started from as long as the bar stays the
// same.
bool ZQRStaffViewController::barTranslucent() const {
  auto nav = navigationController();
  return !nav || !nav->navigationBar() || nav->navigationBar()->isTranslucent();
}

void ZQRStaffViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  mainScrollView = std::make_shared<uikit::ScrollView>(view()->bounds());
  view()->addSubview(mainScrollView);
  mainScrollView->pinEdges(view());
  // Under a translucent bar the 64 taken off here come back as the top inset: on a screen 667
  // high, 603 + 64 fill it exactly.
  connierView = std::make_shared<uikit::View>(
      Rect{0, 0, w, barTranslucent() ? uikit::Screen::height() - 64 : uikit::Screen::height()});
  mainScrollView->addSubview(connierView);
  // Under a translucent bar the form starts below it, as after the keyboard goes.
  if (barTranslucent()) {
    mainScrollView->contentInset = {64, 0, 0, 0};
    mainScrollView->setContentOffset({0, -64});
  }
  auto form = std::make_shared<uikit::View>(Rect{0, 20, w, 200});
  connierView->addSubview(form);
  staffAcountTextView = makeField(0, "请输入员工账号");
  // Starting at 54 leaves a gap of 10 below the account field, which is 44 high.
  passWordTextFiled = makeField(54, "请输入密码");
  form->addSubview(staffAcountTextView);
  form->addSubview(passWordTextFiled);
  cheackInfoBtn = std::make_shared<ui::ZQRButton>(Rect{20, 128, w - 40, 44});
  cheackInfoBtn->setTitle("验证");
  form->addSubview(cheackInfoBtn);

  cheackInfoBtn->buttonType_blue();
  configNavTitle("员工理财专享");
  staffAcountTextView->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self()));
  passWordTextFiled->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self()));
  passWordTextFiled->keyboardType = uikit::KeyboardType::ASCIICapable;
  passWordTextFiled->secureTextEntry = true;
  eyeButton = std::make_shared<uikit::Button>(Rect{0, 0, 44, 44});
  eyeButton->setImage(uikit::Image::named("account_closePassword"), uikit::Normal);
  eyeButton->setImage(uikit::Image::named("account_showPassword"), uikit::Selected);
  passWordTextFiled->setRightView(eyeButton);
  passWordTextFiled->setRightViewMode(uikit::TextField::ViewMode::Always);
  // Both fields start empty; textDidChange() enables the button once they are filled.
  cheackInfoBtn->setEnabled(false);

  // The page owns the buttons and they own their actions, so a strong pointer in an action would
  // keep the page alive forever.
  std::weak_ptr<ZQRStaffViewController> weak = self();
  eyeButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->showPassWordBtnClick();
      },
      uikit::TouchUpInside);
  cheackInfoBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->cheackBtnClick();
      },
      uikit::TouchUpInside);

  // The failure box over a dimmed page.
  showView = std::make_shared<uikit::View>(view()->bounds());
  showView->backgroundColor = Color::black(0.6);
  showConneriView = std::make_shared<uikit::View>(Rect{(w - 270) / 2, 180, 270, 150});
  showConneriView->backgroundColor = Color::white();
  showConneriView->layer()->cornerRadius = 10;
  showConneriView->layer()->masksToBounds = true;
  auto message = std::make_shared<uikit::Label>(Rect{15, 20, 240, 60});
  message->numberOfLines = 0;
  message->textAlignment = uikit::TextAlignment::Center;
  message->font = Font::system(15);
  message->setText("您输入的员工账号或密码有误");
  showConneriView->addSubview(message);
  // The tag is also the index into the titles, so kLeaveTag has to be 0 and kRetryTag 1 for each
  // button to carry the text that fits its action.
  const char* titles[] = {"返回", "重新输入"};
  for (int64_t tag : {kLeaveTag, kRetryTag}) {
    auto button = std::make_shared<uikit::Button>(Rect{tag == kLeaveTag ? 0.0 : 135.0, 106, 135, 44});
    button->setTitle(titles[tag]);
    button->tag = tag;
    button->addAction(
        [weak, tag](uikit::Control&) {
          if (auto page = weak.lock()) page->showBtnClick(tag);
        },
        uikit::TouchUpInside);
    showConneriView->addSubview(button);
  }
  showView->addSubview(showConneriView);

  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers name no sender, so a text change in another field may call the handler as well.
  // That does no harm, because textDidChange() reads this page's own two fields.
  observers_.push_back(center.addObserver(weak, uikit::Keyboard::kWillShow, nullptr,
                                          [](ZQRStaffViewController& page, const platform::Notification& n) {
                                            page.keyboardWillShow(n);
                                          }));
  observers_.push_back(center.addObserver(
      weak, uikit::Keyboard::kWillHide, nullptr,
      [](ZQRStaffViewController& page, const platform::Notification&) { page.keyboardWillHide(); }));
  observers_.push_back(center.addObserver(
      weak, uikit::TextField::kTextDidChangeNotification, nullptr,
      [](ZQRStaffViewController& page, const platform::Notification&) { page.textDidChange(); }));
}

void ZQRStaffViewController::textDidChange() {
  if (!cheackInfoBtn) return;
  // Spaces count in the password, which is sent as typed, but an account made of spaces alone
  // keeps the button disabled.
  cheackInfoBtn->setEnabled(!passWordTextFiled->text().empty() && !withoutSpaces(staffAcountTextView->text()).empty());
}

// The keyboard may announce itself before the field reports its editing;
// the field that is about to edit is the one the keyboard rises for.
bool ZQRStaffViewController::textFieldShouldBeginEditing(uikit::TextField& field) {
  // Held weakly, so keyboardWillShow() has to lock it and gives up when the field is gone.
  editingField_ = std::static_pointer_cast<uikit::TextField>(field.shared_from_this());
  return true;
}

void ZQRStaffViewController::textFieldDidBeginEditing(uikit::TextField& field) {
  editingField_ = std::static_pointer_cast<uikit::TextField>(field.shared_from_this());
}

bool ZQRStaffViewController::shouldChangeCharacters(uikit::TextField&, uikit::TextRange, const std::string& text) {
  if (text == "\n") view()->endEditing(true);
  return true;
}

// Lifts the form just enough for the field being edited to clear the keyboard by kKeyboardGap. The
// touch mask is put in place even when no lift is needed, so a touch beside the form can close the
// keyboard either way.
void ZQRStaffViewController::keyboardWillShow(const platform::Notification& note) {
  auto field = editingField_.lock();
  if (!field || !mainScrollView) return;
  const Rect inView = field->convertRectTo(field->bounds(), view().get());
  // In a view 480 high, with the field ending at 300 and a keyboard of 216, 480 - 300 - 216 = -36
  // remains before kKeyboardGap is taken off; a negative result is the distance to lift.
  double gap = view()->bounds().height() - (inView.y() + inView.height()) - keyboardHeight(note) - kKeyboardGap;
  // Differences below 1 count as a fit, so rounding does not make the form twitch.
  if (std::fabs(gap) < 1) gap = 0;
  if (!mask_) {
    mask_ = std::make_shared<uikit::Control>();
    mask_->backgroundColor = Color::clear();
    std::weak_ptr<ZQRStaffViewController> weak = self();
    mask_->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->controlTouchDown();
        },
        uikit::TouchDown);
  }
  if (!mask_->superview()) {
    const auto formView = passWordTextFiled->superview();
    // Below the form, so touches on the fields and the button still reach them.
    connierView->insertSubviewBelow(mask_, formView);
    mask_->setFrame(connierView->bounds());
    mask_->pinEdges(connierView);
  }
  if (gap >= 0) return;
  const double lift = -gap;
  std::weak_ptr<uikit::ScrollView> scroll = mainScrollView;
  uikit::ViewAnimation::animate(kKeyboardSeconds, 0, kKeyboardCurve, [scroll, lift] {
    auto view = scroll.lock();
    if (!view) return;
    auto offset = view->contentOffset();
    // The lift is added to the current offset. As the gap is measured from where the field is now,
    // a repeated notice for a field that is already clear moves nothing.
    offset.y += lift;
    view->setContentOffset(offset);
    auto inset = view->contentInset;
    inset.bottom = offset.y + lift;
    view->contentInset = inset;
  });
}

// Returns to the starting offset and inset, whatever the lift was. The mask is removed once the
// animation is over; if it was never made, the lock gives null and nothing happens.
void ZQRStaffViewController::keyboardWillHide() {
  if (!mainScrollView) return;
  const bool translucent = barTranslucent();
  std::weak_ptr<uikit::ScrollView> scroll = mainScrollView;
  std::weak_ptr<uikit::Control> mask = mask_;
  uikit::ViewAnimation::animate(
      kKeyboardSeconds, 0, kKeyboardCurve,
      [scroll, translucent] {
        auto view = scroll.lock();
        if (!view) return;
        view->setContentOffset({0, translucent ? -64.0 : 0.0});
        view->contentInset = {translucent ? 64.0 : 0.0, 0, 0, 0};
      },
      [mask](bool) {
        if (auto control = mask.lock()) control->removeFromSuperview();
      });
}

// Ending the editing sends the keyboard away, and its notice leads to keyboardWillHide(), which
// undoes the lift.
void ZQRStaffViewController::controlTouchDown() { view()->endEditing(true); }

void ZQRStaffViewController::showPassWordBtnClick() {
  eyeButton->setSelected(!eyeButton->selected());
  // A selected eye means readable text, so the two flags must stay opposite, as they are set up in
  // viewDidLoad().
  passWordTextFiled->secureTextEntry = !eyeButton->selected();
}

void ZQRStaffViewController::cheackBtnClick() {
  const std::string token = session::ZQRUserInfoCenter::share()->token().value_or("");
  // Without a token no request is made; the user is asked to log in and the input stays.
  if (token.empty()) {
    ui::DialogView::showAlertMessage(std::static_pointer_cast<uikit::View>(network::Functions::appWindow()), "请用户先登录", std::function<void()>());
    return;
  }
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(view());
  cheackInfoBtn->showloadingView();
  std::weak_ptr<ZQRStaffViewController> weak = self();
  std::weak_ptr<ui::ZQRButton> button = cheackInfoBtn;
  ZQRFixedPrefixHeard::fetchPostStaffParamsAccount(
      trimmedAccount(staffAcountTextView->text()), passWordTextFiled->text(), token, presenter,
      [weak, button](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // Runs before the checks below, so the loading state ends on failure too and even when the
        // page has gone.
        if (auto check = button.lock()) check->endlodingView();
        auto page = weak.lock();
        // A failed request is not a rejection: neither the box nor the list appears, and the input
        // stays for another try.
        if (!page || !success) return;
        // A reply without a boolean result reads as a rejection.
        auto answer = std::dynamic_pointer_cast<ZQRStaffValidationModel>(object);
        if (!answer || !answer->result) {
          page->showFailureBox();
          return;
        }
        auto list = std::make_shared<ZQRFixedFinancialViewController>();
        // The style is set before the push, so the list has it when it is shown.
        list->setFinancialStyle(1);
        if (auto nav = page->navigationController()) nav->push(list, true);
        session::ZQRUserInfoCenter::share()->requestData();
      });
}

void ZQRStaffViewController::showFailureBox() {
  view()->endEditing(true);
  view()->addSubview(showView);
  // The page's bounds may have changed since viewDidLoad(), so the overlay is sized anew each
  // time.
  showView->setFrame(view()->bounds());
  showView->pinEdges(view());
  showConneriView->alpha = 0;
  showConneriView->transform = uikit::Transform::scale(kBoxStartScale, kBoxStartScale);
  // Settles the layout with the box small and transparent, so that the animation starts from there
  // and does not also animate the overlay's placement.
  view()->layoutIfNeeded();
  std::weak_ptr<uikit::View> box = showConneriView;
  uikit::ViewAnimation::animate(kBoxInSeconds, [box] {
    if (auto view = box.lock()) {
      view->alpha = 1;
      view->transform = uikit::Transform::identity();
    }
  });
}

void ZQRStaffViewController::showBtnClick(int64_t tag) {
  if (tag == kLeaveTag) {
    if (auto nav = navigationController()) nav->pop(true);
    return;
  }
  showConneriView->transform = uikit::Transform::identity();
  std::weak_ptr<uikit::View> box = showConneriView;
  std::weak_ptr<uikit::View> overlay = showView;
  uikit::ViewAnimation::animate(
      kBoxOutSeconds,
      [box] {
        if (auto view = box.lock()) {
          view->alpha = 0;
          view->transform = uikit::Transform::scale(kBoxStartScale, kBoxStartScale);
        }
      },
      [overlay](bool) {
        // Removed only after the fade. The page keeps its own pointer, so the same overlay can be
        // shown again.
        if (auto view = overlay.lock()) view->removeFromSuperview();
      });
  staffAcountTextView->setText("");
  passWordTextFiled->setText("");
  // Set directly, so the button's state does not depend on whether setText() posts a text change.
  cheackInfoBtn->setEnabled(false);
}

}  // namespace qf::wealth
