/*
 * Connects a text buffer to scrolling, the keyboard and a delegate. Typing goes through change(),
 * which asks the delegate, edits the buffer, resizes the content and then reports, while setText()
 * and setSelectedRange() skip the question and report only a moved selection. Gaining and losing
 * first responder status shows and hides the input views. Methods that call out to others first
 * take a shared pointer to the view, so that a callback dropping the last outside owner cannot
 * destroy it midway.
 */
#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/InputViewHost.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

TextView::TextView(Rect frame) : ScrollView(frame) {}

bool TextView::change(TextRange range, const std::string& replacement) {
  if (!editable) return false;
  auto keep = sharedView();
  if (auto d = delegate_.lock(); d && !d->shouldChangeText(*this, range, replacement)) return false;
  // Taken after the delegate's answer, so a selection it moved while deciding is not reported a
  // second time below.
  const TextRange before = buffer_.selection();
  buffer_.replace(range, replacement);
  setNeedsDisplay();
  updateContentSize();
  // Locked afresh, since the delegate may have gone away since it was asked. The content size is
  // already updated when it hears of the change.
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  qf::platform::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, keep, nullptr, this);
  selectionMoved(before);
  return true;
}

void TextView::setText(const std::string& text) {
  assertMainThread("TextView::setText");
  auto keep = sharedView();
  const TextRange before = buffer_.selection();
  buffer_.setText(text);
  setNeedsDisplay();
  updateContentSize();
  selectionMoved(before);
}

void TextView::setSelectedRange(TextRange r) {
  auto keep = sharedView();
  const TextRange before = buffer_.selection();
  buffer_.setSelection(r);
  selectionMoved(before);
}

void TextView::selectionMoved(TextRange before) {
  // Compares what the buffer now holds, not what was asked for.
  const TextRange now = buffer_.selection();
  if (now.location == before.location && now.length == before.length) return;
  if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
}

double TextView::contentHeight() const {
  const double width = bounds().width() - textContainerInset.left - textContainerInset.right - 2 * kLinePadding;
  // A view too narrow for its insets and padding is measured without wrapping, as no usable width
  // is left.
  double height = TextMetrics::measure(text(), font, width > 0 ? width : TextMetrics::kUnbounded).height;
  // Empty text measures 0 high; at font size 12 this raises it to 14.4, or 30.4 with insets of 8
  // above and below.
  height = std::max(height, TextMetrics::lineHeight(font));
  return textContainerInset.top + height + textContainerInset.bottom;
}

void TextView::updateContentSize() {
  const Size size{bounds().width(), contentHeight()};
  // Layout calls this on each pass, so an unchanged size is not set again.
  if (!(size == contentSize())) setContentSize(size);
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  updateContentSize();
}

bool TextView::insertText(const std::string& text) { return change(buffer_.insertionRange(), text); }

bool TextView::deleteBackward() {
  TextRange r = buffer_.deletionRange();
  // Nothing to delete: the delegate is not asked.
  if (r.length == 0) return false;
  return change(r, "");
}

bool TextView::canBecomeFirstResponder() const { return (editable || selectable) && window() != nullptr; }

bool TextView::becomeFirstResponder() {
  // Already focused counts as success, without asking the delegate again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
  return ScrollView::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() const {
  auto d = delegate_.lock();
  // The hook takes a non-const view, hence the cast. Without a delegate, resigning is allowed.
  return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
  auto keep = sharedView();
  Keyboard::shared().inputBegan(inputView.get(), inputAccessoryView.get());
  InputViewHost::show(shared_from_this(), inputView, inputAccessoryView);
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  auto keep = sharedView();
  // Mirrors the order of didBecomeFirstResponder(): the delegate hears first, while the input
  // views are still up.
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
  InputViewHost::hide(this);
  Keyboard::shared().inputEnded();
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
  // Read before the base class handles the end of the touch, so that it tells whether this gesture
  // was a scroll rather than a tap.
  bool dragged = isDragging();
  ScrollView::touchesEnded(touches);
  if (!dragged && editable) becomeFirstResponder();
}

std::string TextView::describeContent() const {
  std::string s = "text=" + dumpQuote(text());
  if (!placeholder.empty()) s += " placeholder=" + dumpQuote(placeholder);
  if (isFirstResponder()) s += " focused";
  return s;
}

std::vector<std::string> TextView::visibleTexts() const {
  std::vector<std::string> out;
  if (!placeholder.empty()) out.push_back(placeholder);
  if (!text().empty()) out.push_back(text());
  return out;
}

void TextView::didMoveToWindow() {
  ScrollView::didMoveToWindow();
  // Also runs when the view leaves its window. The flag keeps a view that moves between windows
  // from getting a second menu.
  if (editMenuAttached_ || !window()) return;
  editMenuAttached_ = true;
  EditMenu::attachToInput(*this);
}

}  // namespace qf::uikit
