/*
 * Stores the text as UTF-8 but edits it as UTF-16, converting there and back, so that length and
 * selection stay in UTF-16 units.
 */
#include "platform/ui/TextBuffer.h"

#include "platform/ui/Utf16.h"

namespace qf::uikit {

void TextBuffer::setText(const std::string& text) {
  text_ = text;
  length_ = utf16::length(text_);
  selection_ = {length_, 0};
}

TextRange TextBuffer::clamp(TextRange r) const {
  auto u = utf16::toUtf16(text_);
  size_t loc = std::min(r.location, u.size());
  size_t end = std::min(loc + r.length, u.size());
  // With one plain letter followed by a surrogate pair, a caret at 2 moves to 1, and the range {2,
  // 1} becomes {1, 2}.
  auto isLow = [&](size_t i) { return i > 0 && i < u.size() && u[i] >= 0xDC00 && u[i] <= 0xDFFF; };
  // A caret inside a pair moves before it; a range grows to whole characters.
  if (loc == end && isLow(loc)) return {loc - 1, 0};
  if (isLow(loc)) --loc;
  if (isLow(end)) ++end;
  return {loc, end - loc};
}

void TextBuffer::setSelection(TextRange range) { selection_ = clamp(range); }

TextRange TextBuffer::deletionRange() const {
  if (selection_.length > 0) return selection_;
  if (selection_.location == 0) return {0, 0};
  auto u = utf16::toUtf16(text_);
  size_t at = std::min(selection_.location, u.size());
  size_t n = 1;
  // With the caret at 2 just after a pair, offset 1 splits it, so the range is {0, 2}.
  if (at >= 2 && utf16::splitsPair(u, at - 1)) n = 2;
  return {at - n, n};
}

void TextBuffer::replace(TextRange range, const std::string& replacement) {
  range = clamp(range);
  auto u = utf16::toUtf16(text_);
  auto r = utf16::toUtf16(replacement);
  u.replace(range.location, range.length, r);
  text_ = utf16::toUtf8(u);
  length_ = u.size();
  selection_ = {range.location + r.size(), 0};
}

}  // namespace qf::uikit
