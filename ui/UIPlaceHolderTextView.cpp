/*
 * Keeps a label behind the text of a text view and shows it while that text is empty. Edits arrive
 * through a notification and programmatic changes through setText, and both end in textChanged,
 * which switches the label's alpha between 1 and 0. The label is made by the first setPlaceholder
 * and starts at alpha 0, so drawRect is what first reveals it. Colour and font set earlier are
 * stored and applied when the label is made.
 */
#include "ui/UIPlaceHolderTextView.h"

#include <limits>

namespace qf::ui {

std::shared_ptr<UIPlaceHolderTextView> UIPlaceHolderTextView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<UIPlaceHolderTextView>(frame);
  // Comes after make_shared because the observer needs a shared pointer to this view.
  view->observeTextChanges();
  return view;
}

UIPlaceHolderTextView::~UIPlaceHolderTextView() {
  if (textObserver_) platform::NotificationCenter::defaultCenter().removeObserver(textObserver_);
}

// The stand-in keyboard has no dark appearance to choose.
void UIPlaceHolderTextView::awakeFromNib() { observeTextChanges(); }

// Any text view's change is looked at; the placeholder follows this view's own text.
void UIPlaceHolderTextView::observeTextChanges() {
  // Several paths lead here, so an existing token stops a second registration.
  if (textObserver_) return;
  // The callback holds a weak pointer; a strong one would keep the view alive as long as the
  // observer.
  std::weak_ptr<UIPlaceHolderTextView> weak = std::static_pointer_cast<UIPlaceHolderTextView>(sharedView());
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kTextDidChangeNotification, nullptr, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->textChanged();
      });
}

void UIPlaceHolderTextView::setPlaceholder(const std::string& text) {
  // A view made without initWithFrame starts watching here.
  observeTextChanges();
  placeholder_ = text;
  if (!placeHolderLabel_) {
    auto label = std::make_shared<uikit::Label>();
    label->lineBreakMode = uikit::LineBreakMode::WordWrap;
    label->numberOfLines = 0;
    label->font = placeHolderFont_.value_or(font);
    label->backgroundColor = uikit::Color::clear();
    label->textColor = placeholderColor_;
    label->alpha = 0;
    label->tag = kPlaceholderTag;
    addSubview(label);
    placeHolderLabel_ = label;
  }
  layoutPlaceholder();
  sendSubviewToBack(placeHolderLabel_);
}

void UIPlaceHolderTextView::setPlaceholderColor(uikit::Color color) {
  placeholderColor_ = color;
  if (placeHolderLabel_) placeHolderLabel_->textColor = color;
}

void UIPlaceHolderTextView::setPlaceHolderFont(uikit::Font f) {
  placeHolderFont_ = f;
  if (placeHolderLabel_) placeHolderLabel_->font = f;
}

void UIPlaceHolderTextView::setPlaceTextAligment(int64_t alignment) {
  placeTextAligment_ = alignment;
  if (alignment == 1 && placeHolderLabel_) layoutPlaceholder();
}

void UIPlaceHolderTextView::layoutPlaceholder() {
  if (!placeHolderLabel_) return;
  double inset = textContainerInset.bottom;
  // Leaves 6 points on each side: a view 320 wide gives a 308-wide label at x 6.
  double width = bounds().width() - 12;
  placeHolderLabel_->setText(placeholder_);
  if (placeTextAligment_ == 1) {
    placeHolderLabel_->setFrame({6, inset, width, bounds().height() - 2 * inset});
  } else {
    // Unlimited height lets the wrapped text report the full height it needs at this width.
    uikit::Size s = placeHolderLabel_->sizeThatFits({width, std::numeric_limits<double>::infinity()});
    placeHolderLabel_->setFrame({6, inset, s.width, s.height});
  }
}

void UIPlaceHolderTextView::textChanged() {
  // With no placeholder there may be no label yet, so nothing is toggled.
  if (placeholder_.empty()) return;
  if (auto label = viewWithTag(kPlaceholderTag)) label->alpha = text().empty() ? 1 : 0;
}

void UIPlaceHolderTextView::setText(const std::string& text) {
  TextView::setText(text);
  textChanged();
}

void UIPlaceHolderTextView::drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) {
  // Measured again on each draw, which picks up changed bounds, font or alignment.
  if (!placeholder_.empty()) layoutPlaceholder();
  if (text().empty() && !placeholder_.empty()) {
    if (auto label = viewWithTag(kPlaceholderTag)) label->alpha = 1;
  }
  TextView::drawRect(context, rect);
}

}  // namespace qf::ui
