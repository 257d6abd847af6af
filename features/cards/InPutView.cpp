#include "features/cards/InPutView.h"

#include "network/NSStringCommon.h"
#include "network/UITextFieldBankCard.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "session/MesCodeBtn.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

namespace {

const Color kTextColor = Color::rgb(51, 51, 51);
const Color kHintColor = Color::rgb(254, 78, 78);

}  // namespace

std::shared_ptr<InPutView> InPutView::initWithTopOff(double y) {
  auto row = std::make_shared<InPutView>(Rect{0, y, uikit::Screen::width(), kHeight});
  row->build(y);
  return row;
}

void InPutView::build(double) {
  const double w = uikit::Screen::width();
  backgroundColor = Color::white();
  titleLabel_ = std::make_shared<uikit::Label>(Rect{15, 4, w - 30, 14});
  titleLabel_->font = uikit::Font::system(11);
  titleLabel_->textColor = Color::rgb(153, 153, 153);
  titleLabel_->alpha = 0;
  addSubview(titleLabel_);
  filed_ = std::make_shared<uikit::TextField>(Rect{15, 16, w - 30, 30});
  filed_->font = uikit::Font::system(16);
  filed_->textColor = kTextColor;
  filed_->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(
      std::static_pointer_cast<InPutView>(sharedView())));
  std::weak_ptr<InPutView> weak = std::static_pointer_cast<InPutView>(sharedView());
  filed_->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->textChanged();
      },
      uikit::EditingChanged);
  addSubview(filed_);
}

void InPutView::setTitle(const std::string& title, const std::string& placeholder) {
  titleLabel_->setText(title);
  placeholder_ = placeholder;
  filed_->placeholder = placeholder;
}

void InPutView::setLimitKind(int kind) {
  limitKind_ = kind;
  if (kind == kCardNumber || kind == kPhone) filed_->keyboardType = uikit::KeyboardType::NumberPad;
}

void InPutView::addLine() {
  if (line_) return;
  line_ = std::make_shared<uikit::View>(Rect{15, kHeight - 0.5, frame().size.width - 15, 0.5});
  line_->backgroundColor = Color::rgb(224, 224, 224);
  addSubview(line_);
}

void InPutView::removeLine() {
  if (!line_) return;
  line_->removeFromSuperview();
  line_.reset();
}

void InPutView::setInPutState(bool enabled) {
  filed_->setEnabled(enabled);
  filed_->userInteractionEnabled = enabled;
  // Read-only until the caller sets the value: the placeholder stands in.
  if (!enabled && !filed_->hasText()) setText(placeholder_);
}

void InPutView::setText(const std::string& text) {
  filed_->setText(text);
  textChanged();
}

void InPutView::textChanged() {
  if (!hint_.empty() && filed_->text() != hint_) {
    hint_.clear();
    filed_->textColor = kTextColor;
    filed_->font = uikit::Font::system(16);
  }
  const double alpha = filed_->hasText() && hint_.empty() ? 1 : 0;
  if (titleLabel_->alpha == alpha) return;
  std::weak_ptr<uikit::Label> title = titleLabel_;
  uikit::ViewAnimation::animate(0.25, [title, alpha] {
    if (auto t = title.lock()) t->alpha = alpha;
  });
}

bool InPutView::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) {
  if (limitKind_ == kCardNumber) {
    if (network::showCardNoWithSpace(field, range, text)) {
      textChanged();
      platform::NotificationCenter::defaultCenter().post(uikit::TextField::kTextDidChangeNotification,
                                                         field.sharedView(), nullptr, &field);
      field.sendActions(uikit::EditingChanged);
    }
    return false;
  }
  if (limitKind_ == kPhone) {
    const size_t current = uikit::utf16::length(field.text());
    const size_t removed = range.length;
    return current - std::min(current, removed) + uikit::utf16::length(text) <= 11;
  }
  return true;
}

bool InPutView::formatHandle() {
  const std::string value = filed_->text();
  if (value.empty() || !hint_.empty()) return true;
  if (limitKind_ == kIdNumber) {
    if (value.find('*') != std::string::npos || network::isValidateIDCard(value)) return false;
    showHint(kIdHint);
    return true;
  }
  if (limitKind_ == kPhone) {
    if (network::isValidateMobileNumber(value)) return false;
    showHint(kPhoneHint);
    return true;
  }
  return false;
}

void InPutView::showHint(const std::string& hint) {
  hint_ = hint;
  filed_->setText(hint);
  filed_->textColor = kHintColor;
  filed_->font = uikit::Font::system(12);
  titleLabel_->alpha = 0;
  std::weak_ptr<InPutView> weak = std::static_pointer_cast<InPutView>(sharedView());
  platform::RunLoop::main().postAfter(kHintSeconds, [weak, hint] {
    auto self = weak.lock();
    if (!self || self->hint_ != hint) return;
    self->setText("");
  });
}

void InPutView::configRightBtnWithPhoneBlock(std::function<std::string()> phone) {
  codeButton_ = session::MesCodeBtn::initWithXY(uikit::Screen::width() - 116, (kHeight - 40) / 2);
  codeButton_->kind = session::MesCodeBtn::kBankCard;
  codeButton_->phoneNumBlock = std::move(phone);
  addSubview(codeButton_);
}

}  // namespace qf::cards
