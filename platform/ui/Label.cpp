/*
 * A text label that measures its text, lists its links and finds where a link can be touched.
 * Plain text is always kept in text_; attributed_ is set only for non-empty attributed text, and
 * then decides measuring and links. Link ranges index text_ in UTF-16 units, so both setters must
 * keep the two in step.
 */
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/ui/DumpText.h"
#include "platform/ui/TextFrame.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"

namespace qf::uikit {

Label::Label(Rect frame) : View(frame) {
  userInteractionEnabled = false;
  opaque = false;
}

void Label::setText(const std::string& text) {
  assertMainThread("Label::setText");
  text_ = text;
  // Old link ranges would point into the wrong text if they outlived it.
  attributed_.reset();
  setNeedsLayout();
  setNeedsDisplay();
}

void Label::setAttributedText(const AttributedString& text) {
  assertMainThread("Label::setAttributedText");
  if (text.empty()) {
    attributed_.reset();
  } else {
    attributed_ = text;
  }
  text_ = text.string();
  setNeedsLayout();
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  // One line never wraps, so its width is measured without a limit and may exceed the width
  // offered.
  double maxWidth = numberOfLines == 1 ? TextMetrics::kUnbounded : size.width;
  // Written as a negation so that NaN, like zero or a negative width, also means no limit; a label
  // not yet laid out thus measures its full text.
  if (!(maxWidth > 0)) maxWidth = TextMetrics::kUnbounded;
  if (attributed_) return TextMetrics::measure(*attributed_, font, maxWidth, numberOfLines);
  return TextMetrics::measure(text_, font, maxWidth, numberOfLines);
}

std::optional<Size> Label::intrinsicContentSize() const {
  // Text wraps here only when a preferred width is set and more than one line is allowed.
  double w = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : TextMetrics::kUnbounded;
  return sizeThatFits({w, TextMetrics::kUnbounded});
}

Size Label::textSize() const { return sizeThatFits(frame().size); }

std::vector<std::string> Label::linkTexts() const {
  std::vector<std::string> out;
  if (!attributed_) return out;
  for (const auto& r : attributed_->linkRanges()) out.push_back(utf16::substring(text_, r.location, r.length));
  return out;
}

std::vector<std::string> Label::visibleTexts() const {
  std::vector<std::string> out{text_};
  for (auto& link : linkTexts()) {
    // A link that spans the whole text, or repeats an earlier one, is listed once.
    if (std::find(out.begin(), out.end(), link) == out.end()) out.push_back(std::move(link));
  }
  return out;
}

// Finds the middle of a link in the label's own coordinates by laying the text out again. If
// several links have the same text the first one counts, and a link broken over lines gives a
// point on the first shown line that holds part of it.
std::optional<Point> Label::pointOfText(const std::string& text) const {
  if (!attributed_) return std::nullopt;
  std::optional<TextRange> range;
  for (const auto& r : attributed_->linkRanges()) {
    if (utf16::substring(text_, r.location, r.length) == text) {
      range = r;
      break;
    }
  }
  if (!range) return std::nullopt;
  const double w = bounds().width(), h = bounds().height();
  // A one-line label does not wrap: what passes its width is cut off.
  const double layoutWidth = numberOfLines == 1 ? TextMetrics::kUnbounded : w;
  TextFrame laid(*attributed_, font, {0, 0, layoutWidth, h});
  const auto& lines = laid.lines();
  // A numberOfLines of zero sets no limit; otherwise links on lines past the limit have no point.
  size_t shown = numberOfLines > 0 ? std::min(lines.size(), static_cast<size_t>(numberOfLines)) : lines.size();
  if (shown == 0) return std::nullopt;
  // Line tops count from the top of the text block, which is centred.
  double top = (h - TextMetrics::measure(*attributed_, font, layoutWidth, numberOfLines).height) / 2;
  for (size_t n = 0; n < shown; ++n) {
    const auto& line = lines[n];
    size_t from = std::max(range->location, line.range.location);
    size_t to = std::min(range->end(), line.range.end());
    // The link's range and the line's do not overlap, so the link is not on this line.
    if (from >= to) continue;
    double lineWidth = std::min(line.width, w);
    double shift = textAlignment == TextAlignment::Center  ? (w - lineWidth) / 2
                   : textAlignment == TextAlignment::Right ? w - lineWidth
                                                           : 0;
    double left = shift + line.origin.x + laid.offsetForCharacter(n, from);
    double right = shift + line.origin.x + laid.offsetForCharacter(n, to);
    right = std::min(right, w);
    // The link starts past the right edge, where the line is cut off, so there is nothing to
    // touch.
    if (left >= right) return std::nullopt;
    // Line origins are baselines measured up from the bottom of the layout, hence h - y. With h
    // 40, a text block 20 high, origin y 25, ascent 15 and descent 5, top is 10, lineTop is 10 +
    // 15 - 15 = 10, and the point's y is 20, the label's middle.
    double lineTop = top + (h - line.origin.y) - line.ascent;
    return Point{(left + right) / 2, lineTop + (line.ascent + line.descent) / 2};
  }
  return std::nullopt;
}

std::string Label::describeContent() const {
  std::string s = "text=" + dumpQuote(text_);
  auto links = linkTexts();
  if (!links.empty()) {
    s += " links=[";
    for (size_t i = 0; i < links.size(); ++i) s += (i ? "," : "") + dumpQuote(links[i]);
    s += "]";
  }
  return s;
}

}  // namespace qf::uikit
