/*
 * Builds the captcha card in code, styles it, filters what is typed and passes refresh and submit
 * requests to a weakly held delegate. instanceWithNib registers the layout builder when needed and
 * loads it; the builder creates the subviews, stores them in the panel's fields and then calls
 * awakeFromNib, which relies on those fields being set. Edits come back as text-change
 * notifications that decide whether the confirm button is enabled. The panel starts with the image
 * button hidden and the spinner turning, and no method of this class changes either state.
 */
#include "accountkit/ui/widgets/RQASCommonFlowPicCaptchaView.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::accountkit::ui {

void RQASCommonFlowPicCaptchaView::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    auto panel = std::make_shared<RQASCommonFlowPicCaptchaView>();
    uikit::Rect screen = uikit::Screen::bounds();
    panel->setFrame(screen);
    double cardW = 280, cardH = 200;
    // The card is centred from the screen size at build time: on a 320 by 568 screen its origin is
    // (20, 184).
    auto card = std::make_shared<uikit::ImageView>(
        uikit::Rect{(screen.size.width - cardW) / 2, (screen.size.height - cardH) / 2, cardW, cardH});
    panel->addSubview(card);
    auto tip = std::make_shared<uikit::Label>(uikit::Rect{20, 16, cardW - 40, 20});
    tip->setText(RQAS_kitText("请输入图片中的字符"));
    tip->textAlignment = uikit::TextAlignment::Center;
    card->addSubview(tip);
    auto field = std::make_shared<uikit::TextField>(uikit::Rect{20, 60, 130, 44});
    field->placeholder = RQAS_kitText("图片验证码");
    card->addSubview(field);
    // Four one-point lines frame the input row. The field spans y 60 to 104, so the lines sit at
    // 59 and 104 and the sides are 1 + 44 + 1 = 46 high. The right line starts at 280 - 21 = 259
    // and ends at 260, level with the ends of the top and bottom lines.
    auto top = std::make_shared<uikit::View>(uikit::Rect{20, 59, cardW - 40, 1});
    auto bottom = std::make_shared<uikit::View>(uikit::Rect{20, 104, cardW - 40, 1});
    auto left = std::make_shared<uikit::View>(uikit::Rect{20, 59, 1, 46});
    auto right = std::make_shared<uikit::View>(uikit::Rect{cardW - 21, 59, 1, 46});
    for (const auto& l : {top, bottom, left, right}) card->addSubview(l);
    auto image = std::make_shared<uikit::Button>(uikit::Rect{160, 62, 100, 40});
    image->accessibilityIdentifier = "captchaImage";
    card->addSubview(image);
    // The spinner is a sibling of the image button, not its child, so it can show while the button
    // is hidden. Both are centred on (210, 82).
    auto spinner = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray);
    spinner->setFrame({{200, 72}, {20, 20}});
    card->addSubview(spinner);
    auto confirm = std::make_shared<uikit::Button>(uikit::Rect{20, 130, cardW - 40, 44});
    confirm->setTitle(RQAS_kitText("确定"));
    card->addSubview(confirm);

    panel->backgroundImageView = card;
    panel->tipLabel = tip;
    panel->toplineView = top;
    panel->bottomlineView = bottom;
    panel->leftlineView = left;
    panel->rightlineView = right;
    panel->captchaTextField = field;
    panel->captchaButton = image;
    panel->captchaIndicator = spinner;
    panel->confirmButton = confirm;
    // The panel owns these buttons, so actions holding it strongly would form a cycle and keep it
    // alive forever.
    std::weak_ptr<RQASCommonFlowPicCaptchaView> weak = panel;
    image->addAction([weak](uikit::Control&) { if (auto p = weak.lock()) p->captchaBtnClick(); }, uikit::TouchUpInside);
    confirm->addAction([weak](uikit::Control&) { if (auto p = weak.lock()) p->confirmBtnClick(); }, uikit::TouchUpInside);
    // Must come after the assignments above, because awakeFromNib dereferences the fields without
    // checking them.
    panel->awakeFromNib();

    uikit::LayoutLoad load;
    load.topLevelObjects.push_back(panel);
    return load;
  });
}

std::shared_ptr<RQASCommonFlowPicCaptchaView> RQASCommonFlowPicCaptchaView::instanceWithNib() {
  // A layout already registered under this name is kept and used as it is. The cast gives null if
  // its first object is not this panel type.
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
  return std::dynamic_pointer_cast<RQASCommonFlowPicCaptchaView>(uikit::LayoutResources::load(kLayoutName).first());
}

void RQASCommonFlowPicCaptchaView::awakeFromNib() {
  // The dimming is in the background colour's alpha, not in the view's, so the card on top stays
  // opaque.
  backgroundColor = uikit::Color{0, 0, 0, 0.5};
  backgroundImageView->backgroundColor = uikit::Color{1, 1, 1, 1};
  backgroundImageView->layer()->cornerRadius = 10;
  backgroundImageView->setClipsToBounds(true);
  // The field and both buttons are inside this image view and get no touches unless it accepts
  // them itself.
  backgroundImageView->userInteractionEnabled = true;
  tipLabel->textColor = RQAS_colorWithRGBHex(0x333333);
  for (const auto& l : {toplineView, leftlineView, rightlineView, bottomlineView})
    l->backgroundColor = RQAS_colorWithRGBHex(0xCDCDCD);
  confirmButton->setBackgroundImage(RQAS_imageNamed("login_btn_blue"), uikit::Normal);
  confirmButton->setBackgroundImage(RQAS_imageNamed("login_btn_gray"), uikit::Disabled);
  confirmButton->setTitleColor(uikit::Color{1, 1, 1, 1}, uikit::Normal);
  confirmButton->setTitleColor(RQAS_colorWithRGBHex(0x8DC6ED), uikit::Disabled);
  // The field is still empty here; textFieldDidChanged enables the button once the length is
  // right.
  confirmButton->setEnabled(false);
  captchaButton->hidden = true;
  captchaIndicator->startAnimating();

  std::weak_ptr<RQASCommonFlowPicCaptchaView> weak = std::static_pointer_cast<RQASCommonFlowPicCaptchaView>(sharedView());
  // The card and the panel each get a recognizer, and both report to singleTap, which tells them
  // apart by the recognizer's view.
  for (const auto& target : {std::static_pointer_cast<uikit::View>(backgroundImageView), sharedView()}) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    // The card's controls keep their own taps.
    tap->cancelsTouchesInView = false;
    tap->addAction([weak](uikit::GestureRecognizer& g) { if (auto p = weak.lock()) p->singleTap(g); });
    target->addGestureRecognizer(tap);
  }
  registerNotifications();
  captchaTextField->setDelegate(std::static_pointer_cast<RQASCommonFlowPicCaptchaView>(sharedView()));
}

// Listens without naming a sender, so edits in other text fields may arrive too and
// textFieldDidChanged has to compare the sender. The token is kept so that unRegisterNotifications
// can remove the observer.
void RQASCommonFlowPicCaptchaView::registerNotifications() {
  std::weak_ptr<RQASCommonFlowPicCaptchaView> weak = std::static_pointer_cast<RQASCommonFlowPicCaptchaView>(sharedView());
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      weak, uikit::TextField::kTextDidChangeNotification, nullptr,
      [](RQASCommonFlowPicCaptchaView& p, const platform::Notification& n) { p.textFieldDidChanged(n); });
}

// Dropping the token makes a repeated call do nothing.
void RQASCommonFlowPicCaptchaView::unRegisterNotifications() {
  if (textObserver_) textObserver_->remove();
  textObserver_.reset();
}

void RQASCommonFlowPicCaptchaView::textFieldDidChanged(const platform::Notification& note) {
  if (!captchaTextField || note.sender != captchaTextField.get()) return;
  std::string filtered = RQAS_filterCharacterAndNumber(captchaTextField->text());
  // Text is written back only when the filter changed it, so ordinary typing does not reset the
  // field's content.
  if (filtered != captchaTextField->text()) captchaTextField->setText(filtered);
  // The length must match exactly: three or five characters both leave the button disabled.
  confirmButton->setEnabled(filtered.size() == kCaptchaLength);
}

// Only the start of the edit counts: 0 to 3 is allowed, 4 is refused. Typing after a fourth
// character therefore adds nothing, while deleting the fourth starts at 3 and still works.
bool RQASCommonFlowPicCaptchaView::shouldChangeCharacters(uikit::TextField&, uikit::TextRange range, const std::string&) {
  return range.location < kCaptchaLength;
}

// Return just closes the keyboard; submitting is left to confirmBtnClick.
bool RQASCommonFlowPicCaptchaView::textFieldShouldReturn(uikit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void RQASCommonFlowPicCaptchaView::captchaBtnClick() {
  if (auto d = delegate.lock()) d->refreshCaptcha();
}

// Without a delegate nothing happens, and the keyboard stays as it is. The locked pointer keeps
// the delegate alive through both calls, and the text is read only after editing has ended.
void RQASCommonFlowPicCaptchaView::confirmBtnClick() {
  auto d = delegate.lock();
  if (!d) return;
  endEditing(true);
  d->submitCaptchaString(captchaTextField->text());
}

void RQASCommonFlowPicCaptchaView::singleTap(uikit::GestureRecognizer& recognizer) {
  // Taps reported by the card's own recognizer stop here.
  if (recognizer.view().get() != this) return;
  // The panel's recognizer also sees taps on the card and its controls; only
  // the dimmed area around the card closes the panel.
  if (backgroundImageView && backgroundImageView->frame().contains(recognizer.locationIn(this))) return;
  // Removal leads to willMoveToSuperview with null, which is how the delegate learns that the
  // panel closed.
  removeFromSuperview();
}

// Runs when the panel is added as well as when it is removed, so the delegate must be set before
// the panel is added if it is to hear about both.
void RQASCommonFlowPicCaptchaView::willMoveToSuperview(uikit::View* newSuperview) {
  auto d = delegate.lock();
  if (!d) return;
  endEditing(true);
  d->viewWillMoveToSuperview(newSuperview);
}

}  // namespace qf::accountkit::ui
