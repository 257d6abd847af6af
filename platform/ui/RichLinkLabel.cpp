/*
 * Finds links in text, turns bracketed codes into inline images, and maps between points and links
 * in the laid-out text. setRichText marks the detected ranges as link attributes, and hit testing
 * later reads those attributes back. layoutLines supplies the line tops and heights that sizing,
 * linkAtPoint and pointOfText share, so the three agree on where a line is. Ranges are counted in
 * UTF-16 units, while detection itself walks code points.
 */
#include "platform/ui/RichLinkLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"

namespace qf::uikit {
namespace {

constexpr size_t kPhoneMinDigits = 7;
constexpr size_t kPhoneMaxDigits = 15;

bool isAsciiAlnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isEmailLocal(char32_t c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool isEmailDomain(char32_t c) { return isAsciiAlnum(c) || c == '.' || c == '-'; }
bool isLinkBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0; }

bool startsWithAt(const std::vector<char32_t>& cps, size_t at, std::string_view prefix) {
  if (at + prefix.size() > cps.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char32_t c = cps[at + i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

// The end of an e-mail address starting at `at`, or `at` when none does:
// a local part, "@", and a domain with a dot and a final part of two or
// more letters.
size_t emailEnd(const std::vector<char32_t>& cps, size_t at) {
  size_t i = at;
  while (i < cps.size() && isEmailLocal(cps[i])) ++i;
  if (i == at || i >= cps.size() || cps[i] != '@') return at;
  size_t domainStart = ++i;
  while (i < cps.size() && isEmailDomain(cps[i])) ++i;
  size_t end = i;
  while (end > domainStart && (cps[end - 1] == '.' || cps[end - 1] == '-')) --end;
  size_t lastDot = end;
  for (size_t k = domainStart; k < end; ++k)
    if (cps[k] == '.') lastDot = k;
  if (lastDot == end || lastDot == domainStart) return at;
  size_t letters = 0;
  for (size_t k = lastDot + 1; k < end; ++k) {
    char32_t c = cps[k];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return at;
    ++letters;
  }
  return letters >= 2 ? end : at;
}

}  // namespace

std::shared_ptr<RichLinkLabel> RichLinkLabel::make(Rect frame) {
  auto label = std::make_shared<RichLinkLabel>(frame);
  auto press = std::make_shared<LongPressGestureRecognizer>();
  // The action holds the label weakly, so that the label and its recognizer do not keep each other
  // alive.
  std::weak_ptr<RichLinkLabel> weak = label;
  press->addAction([weak](GestureRecognizer& recognizer) {
    auto self = weak.lock();
    auto* longPress = dynamic_cast<LongPressGestureRecognizer*>(&recognizer);
    if (self && longPress) self->pressChanged(*longPress);
  });
  label->addGestureRecognizer(press);
  label->userInteractionEnabled = true;
  return label;
}

RichLinkLabel::RichLinkLabel(Rect frame) : Label(frame) { numberOfLines = 0; }

std::vector<TextRange> RichLinkLabel::detectLinks(std::string_view text) {
  const auto cps = utf16::codePoints(text);
  // unitAt[i] is the UTF-16 offset at which code point i starts. A character of two units followed
  // by a letter gives 0, 2, 3; the extra last entry lets a range end at the end of the text.
  std::vector<size_t> unitAt(cps.size() + 1, 0);
  for (size_t i = 0; i < cps.size(); ++i) unitAt[i + 1] = unitAt[i] + utf16::unitsOf(cps[i]);
  std::vector<TextRange> out;
  auto add = [&](size_t from, size_t to) { out.push_back({unitAt[from], unitAt[to] - unitAt[from]}); };
  size_t i = 0;
  while (i < cps.size()) {
    // A link may not start inside a word or just after "." or "@". So in "a@1234567", which is no
    // address, the digits are not taken for a telephone number either.
    const bool wordStart = i == 0 || !(isAsciiAlnum(cps[i - 1]) || cps[i - 1] == '.' || cps[i - 1] == '@');
    if (wordStart && (startsWithAt(cps, i, "http://") || startsWithAt(cps, i, "https://") || startsWithAt(cps, i, "www."))) {
      size_t end = i;
      while (end < cps.size() && !isLinkBlank(cps[end])) ++end;
      add(i, end);
      i = end;
      continue;
    }
    if (wordStart) {
      if (size_t end = emailEnd(cps, i); end != i) {
        add(i, end);
        i = end;
        continue;
      }
    }
    if (wordStart && (isDigit(cps[i]) || cps[i] == '+')) {
      size_t end = i;
      size_t digits = 0;
      // In "12-345-67-" this loop takes ten characters and counts seven digits; the trim below
      // then drops the last "-". Trimming removes no digits, so the count still holds.
      while (end < cps.size() && (isDigit(cps[end]) || cps[end] == '+' || cps[end] == '-')) {
        if (isDigit(cps[end])) ++digits;
        ++end;
      }
      // Separators at the end belong to the text around the number.
      while (end > i && !isDigit(cps[end - 1])) --end;
      // A letter right after the digits, as in "1234567a", means this is not a number.
      const bool standsAlone = end >= cps.size() || !isAsciiAlnum(cps[end]);
      if (standsAlone && digits >= kPhoneMinDigits && digits <= kPhoneMaxDigits) {
        add(i, end);
        i = end;
        continue;
      }
      // Skips a refused run as a whole; otherwise the second half of "1234567890-1234567890", 20
      // digits in all, would be tried alone after the "-" and accepted. The i + 1 keeps the scan
      // moving when a lone "+" was trimmed to nothing.
      i = std::max(end, i + 1);
      continue;
    }
    ++i;
  }
  return out;
}

AttributedString RichLinkLabel::convertExpressions(std::string_view text,
                                                   const std::map<std::string, std::string>& table,
                                                   const std::string& imagePrefix,
                                                   const std::function<bool(std::string_view)>& isCode) {
  AttributedString out;
  // Text from plainStart up to i has been scanned but not yet copied. Brackets are single bytes
  // that never occur inside a longer UTF-8 character, so searching by bytes is enough.
  size_t plainStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      ++i;
      continue;
    }
    const size_t close = text.find(']', i + 1);
    // With no "]" after this point no later "[" can close either, so the rest stays text.
    if (close == std::string_view::npos) break;
    // The shortest bracketed stretch: a "[" inside starts the next try.
    const size_t reopen = text.find('[', i + 1);
    // In "[a[b]" the first try meets the "[" at 2 before the "]" at 4, so the scan restarts there
    // and tests "[b]".
    if (reopen != std::string_view::npos && reopen < close) {
      i = reopen;
      continue;
    }
    const auto code = text.substr(i, close - i + 1);
    auto named = table.find(std::string(code));
    // A code that fails any of these tests stays in the pending plain text, because plainStart
    // does not move. An empty isCode accepts nothing.
    if (isCode && isCode(code) && named != table.end() && !named->second.empty()) {
      out.append(std::string(text.substr(plainStart, i - plainStart)));
      TextAttributes image;
      image.custom[kAttachment] = imagePrefix + named->second;
      out.append(kAttachmentCharacter, image);
      plainStart = close + 1;
    }
    i = close + 1;
  }
  out.append(std::string(text.substr(plainStart)));
  return out;
}

void RichLinkLabel::setRichText(const AttributedString& text) {
  AttributedString marked = text;
  for (const auto& range : detectLinks(text.string())) {
    TextAttributes link;
    link.color = linkColor;
    link.custom[TextAttributes::kLink] = utf16::substring(text.string(), range.location, range.length);
    marked.addAttributes(range, link);
  }
  // The link being pressed belonged to the text that is now replaced.
  activeLink_.reset();
  setAttributedText(marked);
}

std::vector<std::string> RichLinkLabel::attachmentNames() const {
  std::vector<std::string> out;
  if (!attributedText()) return out;
  for (const auto& run : attributedText()->runs()) {
    auto it = run.attributes.custom.find(kAttachment);
    if (it != run.attributes.custom.end()) out.push_back(it->second);
  }
  return out;
}

std::vector<RichLinkLabel::LaidLine> RichLinkLabel::layoutLines(double width) const {
  std::vector<LaidLine> out;
  if (!attributedText() || attributedText()->empty()) return out;
  // Insets wider than the label would give a negative width, hence the floor of 0. The unbounded
  // height keeps lines from being cut off at the label's bottom.
  TextFrame frame(*attributedText(), font, {0, 0, std::max(0.0, width), TextMetrics::kUnbounded});
  double top = 0;
  for (const auto& line : frame.lines()) {
    // An ascent of 12 and a descent of 4 with a multiple of 1.5 give 16 * 1.2 * 1.5 = 28.8, and
    // the next line's top lies that much lower.
    const double height = (line.ascent + line.descent) * 1.2 * lineHeightMultiple;
    out.push_back({line, top, height});
    top += height;
  }
  return out;
}

Size RichLinkLabel::preferredSizeWithMaxWidth(double maxWidth) const {
  const double inner = maxWidth - textInsets.left - textInsets.right;
  double width = 0;
  double height = 0;
  for (const auto& laid : layoutLines(inner)) {
    width = std::max(width, laid.line.width);
    height = laid.top + laid.height;
  }
  // With side insets of 10 and a maxWidth of 200 the lines wrap at 180; a longest line of 120.3
  // then gives 121 + 20 = 141. Without text only the insets remain.
  return {std::ceil(width) + textInsets.left + textInsets.right, std::ceil(height) + textInsets.top + textInsets.bottom};
}

std::optional<std::string> RichLinkLabel::linkAtPoint(Point point) const {
  if (!attributedText()) return std::nullopt;
  const double inner = bounds().width() - textInsets.left - textInsets.right;
  const auto lines = layoutLines(inner);
  if (lines.empty()) return std::nullopt;
  const double textHeight = lines.back().top + lines.back().height;
  const double innerHeight = bounds().height() - textInsets.top - textInsets.bottom;
  // The block of lines is centred vertically: 40 of text in a height of 100 without insets starts
  // at 30. Text taller than the room starts at the top inset.
  const double top = textInsets.top + std::max(0.0, (innerHeight - textHeight) / 2);
  const double x = point.x - textInsets.left;
  for (const auto& laid : lines) {
    // The lower edge is excluded, so a point on the border of two lines belongs to the lower one.
    if (point.y < top + laid.top || point.y >= top + laid.top + laid.height) continue;
    // The blank space beside a line is not part of a link, even when the line ends in one.
    if (x < 0 || x > laid.line.width) return std::nullopt;
    // The character under the point, not the caret nearest to it.
    TextFrame frame(*attributedText(), font, {0, 0, std::max(0.0, inner), TextMetrics::kUnbounded});
    // Works only because laid is a reference into lines; a copy would have an unrelated address.
    size_t lineIndex = static_cast<size_t>(&laid - lines.data());
    size_t index = laid.line.range.location;
    for (size_t k = laid.line.range.location; k < laid.line.range.end(); ++k) {
      // Keeps the last character that starts at or before x. With characters starting at 0, 10 and
      // 20, an x of 17 picks the second, though the caret at 20 is nearer.
      if (frame.offsetForCharacter(lineIndex, k) <= x) index = k;
    }
    auto attributes = attributedText()->attributesAt(index);
    auto it = attributes.custom.find(TextAttributes::kLink);
    if (it == attributes.custom.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

// Looks for a link whose whole text equals the argument and returns the middle of its part on the
// first line it touches. A wrapped link thus yields a point on its text, not one between its two
// pieces. The centring must match linkAtPoint, so that a press at this point meets the link.
std::optional<Point> RichLinkLabel::pointOfText(const std::string& text) const {
  if (!attributedText()) return std::nullopt;
  const double inner = bounds().width() - textInsets.left - textInsets.right;
  const auto lines = layoutLines(inner);
  if (lines.empty()) return std::nullopt;
  const double textHeight = lines.back().top + lines.back().height;
  const double innerHeight = bounds().height() - textInsets.top - textInsets.bottom;
  const double top = textInsets.top + std::max(0.0, (innerHeight - textHeight) / 2);
  TextFrame frame(*attributedText(), font, {0, 0, std::max(0.0, inner), TextMetrics::kUnbounded});
  for (const auto& range : attributedText()->linkRanges()) {
    if (utf16::substring(this->text(), range.location, range.length) != text) continue;
    for (size_t n = 0; n < lines.size(); ++n) {
      const auto& line = lines[n].line;
      const size_t from = std::max(range.location, line.range.location);
      const size_t to = std::min(range.end(), line.range.end());
      // This line holds no part of the link.
      if (from >= to) continue;
      const double left = frame.offsetForCharacter(n, from);
      const double right = frame.offsetForCharacter(n, to);
      return Point{textInsets.left + (left + right) / 2, top + lines[n].top + lines[n].height / 2};
    }
  }
  return std::nullopt;
}

void RichLinkLabel::pressChanged(LongPressGestureRecognizer& press) {
  using State = GestureRecognizer::State;
  // The link is chosen once, where the press begins; a later move of the finger does not change
  // it.
  if (press.state() == State::Began) {
    activeLink_ = linkAtPoint(press.locationIn(this));
    if (activeLink_ && longPressLinkHandler) {
      // A copy: the handler may replace itself or push a page that drops us.
      auto handler = longPressLinkHandler;
      // Copied as well, since the handler may call setRichText, which clears activeLink_.
      auto link = *activeLink_;
      handler(link);
    }
  } else if (press.state() == State::Ended || press.state() == State::Cancelled || press.state() == State::Failed) {
    activeLink_.reset();
  }
}

}  // namespace qf::uikit
