/*
 * Builds a form row from a text field and a small title label, and keeps title, input limits and
 * error hint in step with the text. User edits pass the delegate methods and then reach
 * textDidChange by notification, while setText calls it directly. formatHandle is the caller's
 * check: it either accepts the value or lends the field to a hint until the title label calls back
 * into restoreField. While hint_ is set, text() returns the hint, so check before reading the
 * value.
 */
#include "features/cards/InPutView.h"

#include "network/NSStringCommon.h"
#include "network/UITextFieldBankCard.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "session/MesCodeBtn.h"
#include "shell/pages/ZQRMineScrollVc.h"
#include "ui/AnimationLabel.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

namespace {

const Color kInputTextColor = Color::rgb(51, 51, 51);
const Color kInputHintColor = Color::rgb(254, 78, 78);
const Color kInputTitleColor = Color::rgb(37, 145, 255);
constexpr double kInputTextSize = 16;
constexpr double kInputHintSize = 12;

}  // namespace

std::shared_ptr<InPutView> InPutView::initWithTopOff(double y) {
  auto row = std::make_shared<InPutView>(Rect{0, y, uikit::Screen::width(), kHeight});
  row->build();
  return row;
}

void InPutView::build() {
  const double w = uikit::Screen::width();
  backgroundColor = Color::white();
  titleLabel_ = std::make_shared<ui::AnimationLabel>(Rect{16, 11, w - 16, 12.5});
  titleLabel_->setNoAnimation(true);
  titleLabel_->font = uikit::Font::system(12);
  titleLabel_->textColor = kInputTitleColor;
  addSubview(titleLabel_);
  filed_ = std::make_shared<uikit::TextField>(Rect{16, 10, w - 16, 30});
  filed_->font = uikit::Font::system(kInputTextSize);
  filed_->textColor = kInputTextColor;
  filed_->returnKeyType = uikit::ReturnKeyType::Done;
  auto self = std::static_pointer_cast<InPutView>(sharedView());
  filed_->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self));
  addSubview(filed_);
  // Held by the centre for as long as the row lives, and no longer.
  platform::NotificationCenter::defaultCenter().addObserver(
      std::weak_ptr<InPutView>(self), uikit::TextField::kTextDidChangeNotification, filed_.get(),
      [](InPutView& row, const platform::Notification&) { row.textDidChange(); });
}

double InPutView::fieldCentreY() const { return filed_->frame().midY(); }

// The title is only stored here; textDidChange puts it on the label once there is text. An empty
// placeholder keeps the one already set.
void InPutView::setTitle(const std::string& title, const std::string& placeholder) {
  title_ = title;
  if (!placeholder.empty()) filed_->placeholder = placeholder;
}

// Card numbers and phones switch the number pad on. Other kinds leave the keyboard as it was, so
// going from kPhone to kIdNumber keeps the pad until setNumberPad(false).
void InPutView::setLimitKind(int kind) {
  limitKind_ = kind;
  if (kind == kCardNumber || kind == kPhone) setNumberPad(true);
}

void InPutView::setNumberPad(bool numberPad) {
  numberPad_ = numberPad;
  filed_->keyboardType = numberPad ? uikit::KeyboardType::NumberPad : uikit::KeyboardType::Default;
}

std::shared_ptr<uikit::View> InPutView::separator() const {
  for (const auto& sub : subviews())
    if (sub->tag == kLineTag) return sub;
  return nullptr;
}

void InPutView::addLine() {
  if (separator()) return;
  auto line = std::make_shared<uikit::View>(Rect{15, frame().height() - 0.5, uikit::Screen::width() - 15, 0.5});
  line->backgroundColor = Color::rgb(219, 219, 219);
  line->tag = kLineTag;
  addSubview(line);
}

void InPutView::removeLine() {
  if (auto line = separator()) line->removeFromSuperview();
}

void InPutView::setInPutState(bool enabled) {
  inPutState_ = enabled;
  filed_->setEnabled(enabled);
  // A fixed value: the placeholder stands in until the caller sets one.
  if (!enabled) filed_->setText(filed_->placeholder);
}

void InPutView::setText(const std::string& text) {
  filed_->setText(text);
  textDidChange();
}

bool InPutView::textFieldShouldBeginEditing(uikit::TextField& field) {
  // The scrolling form page resigns the announced field on a tap outside.
  platform::NotificationCenter::defaultCenter().post(shell::ZQRMineScrollVc::kSendFiledNotification,
                                                     field.sharedView(), nullptr, &field);
  return inPutState_;
}

bool InPutView::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) {
  const size_t length = uikit::utf16::length(field.text());
  // Checking the location first keeps the unsigned subtraction from wrapping. With 5 units in the
  // field, location 4 and length 2 are refused, since only 1 unit follows location 4.
  if (range.location > length || range.length > length - range.location) return false;
  // Deletions have length 0 and pastes usually more than 1, so both take the field's normal path
  // without regrouping here.
  if (limitKind_ != kCardNumber || uikit::utf16::length(text) != 1) return true;
  // One typed character: the field is regrouped here and its own change refused.
  if (network::showCardNoWithSpace(field, range, text)) {
    // Returning false below makes the field drop its own edit, so the change is announced by hand;
    // this notification is what runs textDidChange for a regrouped digit.
    platform::NotificationCenter::defaultCenter().post(uikit::TextField::kTextDidChangeNotification,
                                                       field.sharedView(), nullptr, &field);
    field.sendActions(uikit::EditingChanged);
  }
  return false;
}

void InPutView::textDidChange() {
  const bool empty = !filed_->hasText();
  // The title is set only on the step from empty to filled, so later keystrokes do not restart the
  // animation.
  if (!empty && titleLabel_->text().empty()) {
    // Kept first, then typed in once.
    titleLabel_->setNoAnimation(true);
    titleLabel_->setText(title_);
    titleLabel_->startAnimation();
  } else if (empty && !titleLabel_->text().empty()) {
    titleLabel_->configText("");
    titleLabel_->textColor = kInputTitleColor;
  }
  // A 12th unit, typed or pasted, is cut off here after the change rather than refused beforehand.
  if (limitKind_ == kPhone && uikit::utf16::length(filed_->text()) > kPhoneLength)
    filed_->setText(uikit::utf16::substring(filed_->text(), 0, kPhoneLength));
}

// Returns true when the value must not be used: it is empty, it is a hint still on show, or it is
// wrong. Kinds other than kIdNumber and kPhone get no check and return error_ as it stands.
bool InPutView::formatHandle() {
  const std::string value = filed_->text();
  if (value.empty()) return true;
  // The hint is no input of the user's; it stays wrong until the field clears.
  if (!hint_.empty()) return true;
  if (limitKind_ == kIdNumber) {
    if (value.find('*') != std::string::npos || network::isValidateIDCard(value))
      correctHandle();
    else
      wrongHandle(kIdHint);
  } else if (limitKind_ == kPhone) {
    if (network::isValidateMobileNumber(value))
      correctHandle();
    else
      wrongHandle(kPhoneHint);
  }
  return error_;
}

void InPutView::correctHandle() {
  titleLabel_->textColor = kInputTitleColor;
  error_ = false;
}

// Writes to the field directly: the row's setText would run textDidChange, whose phone limit would
// cut the 13-unit kPhoneHint to 11. hint_ is set first, so that a second formatHandle does not
// check the hint as if it were input.
void InPutView::wrongHandle(const std::string& message) {
  hint_ = message;
  filed_->setText(message);
  filed_->textColor = kInputHintColor;
  filed_->font = uikit::Font::system(kInputHintSize);
  error_ = true;
  std::weak_ptr<InPutView> weak = std::static_pointer_cast<InPutView>(sharedView());
  titleLabel_->hidenRespectWithBlock([weak] {
    if (auto self = weak.lock()) self->restoreField();
  });
}

void InPutView::restoreField() {
  hint_.clear();
  filed_->textColor = kInputTextColor;
  filed_->setText("");
  filed_->font = uikit::Font::system(kInputTextSize);
}

void InPutView::configRightBtnWithPhoneBlock(std::function<std::string()> phone) {
  codeButton_ = session::MesCodeBtn::initWithXY(uikit::Screen::width() - 116, fieldCentreY() - 20);
  codeButton_->kind = session::MesCodeBtn::kBankCard;
  codeButton_->phoneNumBlock = std::move(phone);
  addSubview(codeButton_);
}

// Call once per row: each call adds another arrow and another recogniser.
void InPutView::clickHandleWithBlock(std::function<void(InPutView&)> block) {
  click_ = std::move(block);
  filed_->setEnabled(false);
  // The touch goes past the field to the row's recogniser.
  filed_->userInteractionEnabled = false;
  // The field spans 10 to 40, so its centre is 25 and the 13-point arrow starts at 18.5.
  arrow_ = std::make_shared<uikit::ImageView>(Rect{uikit::Screen::width() - 30, fieldCentreY() - 6.5, 8, 13},
                                              uikit::Image::named("arrow1"));
  addSubview(arrow_);
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<InPutView> weak = std::static_pointer_cast<InPutView>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    auto self = weak.lock();
    if (self && self->click_) self->click_(*self);
  });
  addGestureRecognizer(tap);
}

void InPutView::configRightTxt(const std::string& text) {
  // The label is created on first use and later calls only change its text. Its colour is taken
  // from the field at that moment and does not follow it afterwards.
  if (!rightLabel_) {
    rightLabel_ = std::make_shared<uikit::Label>(Rect{frame().width() - 175, 0, 140, frame().height()});
    rightLabel_->textAlignment = uikit::TextAlignment::Right;
    rightLabel_->font = uikit::Font::system(14);
    rightLabel_->textColor = filed_->textColor;
    rightLabel_->tag = kRightTextTag;
    addSubview(rightLabel_);
  }
  rightLabel_->setText(text);
}

}  // namespace qf::cards
