/*
 * Runs an editable single field on top of a TextBuffer. Typing and backspace go through change(),
 * which asks the delegate, edits the buffer and then tells text observers, control actions and the
 * notification center, in that order. Gaining or losing first responder status flips editing_,
 * which decides whether the side views show, and brings the input views in or out. Side views are
 * attached and removed during layout, not when they are set.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/InputViewHost.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

TextField::TextField(Rect frame) : Control(frame) {}

bool TextField::shows(const std::shared_ptr<View>& side, ViewMode mode) const {
  if (!side) return false;
  switch (mode) {
    case ViewMode::Never: return false;
    case ViewMode::Always: return true;
    case ViewMode::WhileEditing: return editing_;
    case ViewMode::UnlessEditing: return !editing_;
  }
  return false;
}

void TextField::replaceSideView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
  if (slot == view) return;
  // Detached only while this field is still the parent, since the view may have been added
  // elsewhere in the meantime.
  if (slot && slot->superview().get() == this) slot->removeFromSuperview();
  slot = std::move(view);
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) { replaceSideView(leftView_, std::move(view)); }
void TextField::setRightView(std::shared_ptr<View> view) { replaceSideView(rightView_, std::move(view)); }

void TextField::setLeftViewMode(ViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}

void TextField::setRightViewMode(ViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

Rect TextField::leftViewRect() const {
  if (!shows(leftView_, leftViewMode_)) return {};
  const Size size = leftView_->frame().size;
  // Only the size of the view's own frame is kept; its origin is replaced, which centers it
  // vertically at the edge.
  return {0, (bounds().height() - size.height) / 2, size.width, size.height};
}

Rect TextField::rightViewRect() const {
  if (!shows(rightView_, rightViewMode_)) return {};
  const Size size = rightView_->frame().size;
  return {bounds().width() - size.width, (bounds().height() - size.height) / 2, size.width, size.height};
}

Rect TextField::textRect() const {
  const double left = leftViewRect().width(), right = rightViewRect().width();
  // A 200 wide field with a 30 wide left view and a 20 wide right view leaves 150 for text,
  // starting at x 30. The width stops at zero when the side views need more than the field has.
  return {left, 0, std::max(0.0, bounds().width() - left - right), bounds().height()};
}

void TextField::placeSideView(const std::shared_ptr<View>& side, bool shown, Rect rect) {
  if (!side) return;
  if (!shown) {
    if (side->superview().get() == this) side->removeFromSuperview();
    return;
  }
  if (side->superview().get() != this) addSubview(side);
  side->setFrame(rect);
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  placeSideView(leftView_, shows(leftView_, leftViewMode_), leftViewRect());
  placeSideView(rightView_, shows(rightView_, rightViewMode_), rightViewRect());
}

std::optional<Point> TextField::pointOfText(const std::string& text) const {
  // Goes by visibleTexts(), so a secure field's text is not found, while its placeholder is. A
  // match gives the center of the whole text area, not the position of the glyphs.
  const auto texts = visibleTexts();
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) return std::nullopt;
  return textRect().center();
}

// A change made by code: observers are told, but the delegate is not asked, and neither
// EditingChanged nor the text notification is sent.
void TextField::setText(const std::string& text) {
  assertMainThread("TextField::setText");
  buffer_.setText(text);
  setNeedsDisplay();
  textChanged();
}

uint64_t TextField::addTextObserver(std::function<void(TextField&)> observer) {
  const uint64_t id = ++lastTextObserver_;
  textObservers_.emplace_back(id, std::move(observer));
  return id;
}

void TextField::removeTextObserver(uint64_t id) {
  std::erase_if(textObservers_, [id](const auto& entry) { return entry.first == id; });
}

void TextField::textChanged() {
  if (textObservers_.empty()) return;
  // A field made outside a shared_ptr (or still being made) has none to keep.
  auto keep = weak_from_this().lock();
  // A copy: an observer may add or remove observers while being told.
  const auto observers = textObservers_;
  for (const auto& [id, observer] : observers) {
    // Looks in the live list, so an observer removed by an earlier one in the same round is
    // skipped. One added during the round is first called on the next change.
    const bool stillThere = std::any_of(textObservers_.begin(), textObservers_.end(),
                                        [id = id](const auto& entry) { return entry.first == id; });
    if (stillThere && observer) observer(*this);
  }
}

bool TextField::change(TextRange range, const std::string& replacement) {
  // Holds the field until the end, as a delegate or observer may drop the last outside reference.
  // The field must be owned by a shared_ptr for this.
  auto keep = shared_from_this();
  // A refusal leaves text and selection as they were and sends nothing. With no delegate the edit
  // goes ahead.
  if (auto d = delegate_.lock(); d && !d->shouldChangeCharacters(*this, range, replacement)) return false;
  buffer_.replace(range, replacement);
  setNeedsDisplay();
  textChanged();
  sendActions(EditingChanged);
  qf::platform::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, sharedView(), nullptr, this);
  return true;
}

// A typed line end is the return key, as on a phone's keyboard.
bool TextField::insertText(const std::string& text) {
  if (text == "\n") return pressReturn();
  return change(buffer_.insertionRange(), text);
}

bool TextField::deleteBackward() {
  TextRange r = buffer_.deletionRange();
  // Nothing stands before the caret, so the delegate is not asked and no change is reported.
  if (r.length == 0) return false;
  return change(r, "");
}

bool TextField::pressReturn() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return false;
  sendActions(EditingDidEndOnExit);
  return true;
}

bool TextField::clear() {
  auto keep = shared_from_this();
  // Clearing has its own delegate question; shouldChangeCharacters is not asked.
  if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return false;
  buffer_.setText("");
  textChanged();
  sendActions(EditingChanged);
  qf::platform::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, sharedView(), nullptr, this);
  return true;
}

bool TextField::canBecomeFirstResponder() const { return enabled() && window() != nullptr; }

bool TextField::becomeFirstResponder() {
  // A field that already has focus answers yes before the delegate is asked, so a repeated call
  // does not begin editing again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  return Control::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() const {
  auto d = delegate_.lock();
  // The delegate takes a non-const field, hence the cast in this const method.
  return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
  auto keep = shared_from_this();
  // Set before any callback, so observers and the delegate already see the editing state in the
  // side views' rules.
  editing_ = true;
  setNeedsLayout();  // side views shown while or unless editing
  // This clearing reaches the text observers only, and does so before the delegate hears that
  // editing began.
  if (clearsOnBeginEditing && !buffer_.text().empty()) {
    buffer_.setText("");
    textChanged();
  }
  Keyboard::shared().inputBegan(inputView.get(), inputAccessoryView.get());
  InputViewHost::show(shared_from_this(), inputView, inputAccessoryView);
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  sendActions(EditingDidBegin);
  qf::platform::NotificationCenter::defaultCenter().post(kDidBeginEditingNotification, sharedView(), nullptr, this);
}

void TextField::didResignFirstResponder() {
  auto keep = shared_from_this();
  // Cleared first for the same reason; the input views are hidden and the keyboard told only after
  // the delegate, the actions and the notification.
  editing_ = false;
  setNeedsLayout();
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  sendActions(EditingDidEnd);
  qf::platform::NotificationCenter::defaultCenter().post(kDidEndEditingNotification, sharedView(), nullptr, this);
  InputViewHost::hide(this);
  Keyboard::shared().inputEnded();
}

std::string TextField::describeContent() const {
  std::string shown = text();
  if (secureTextEntry) {
    shown.clear();
    // One bullet per code point, so a character outside the basic plane, two UTF-16 units long,
    // gives one bullet.
    for (size_t i = 0, n = utf16::codePoints(text()).size(); i < n; ++i) shown += "\u2022";
  }
  std::string s = "text=" + dumpQuote(shown);
  std::string ph = attributedPlaceholder ? attributedPlaceholder->string() : placeholder;
  if (!ph.empty()) s += " placeholder=" + dumpQuote(ph);
  if (!enabled()) s += " disabled";
  if (isFirstResponder()) s += " focused";
  return s;
}

std::vector<std::string> TextField::visibleTexts() const {
  std::vector<std::string> out;
  std::string ph = attributedPlaceholder ? attributedPlaceholder->string() : placeholder;
  // The placeholder is listed even when the field has text.
  if (!ph.empty()) out.push_back(ph);
  if (!secureTextEntry && !text().empty()) out.push_back(text());
  return out;
}

void TextField::didMoveToWindow() {
  Control::didMoveToWindow();
  // The edit menu is attached once, on first entering a window. Leaving a window also arrives here
  // with none set, and later windows find the flag already true.
  if (editMenuAttached_ || !window()) return;
  editMenuAttached_ = true;
  EditMenu::attachToInput(*this);
}

}  // namespace qf::uikit
