/*
 * Makes chosen substrings of a label tappable. openTapOnTexts() stores each string as a custom
 * attribute on its own range; a tap is then matched against a fresh layout of the text, the
 * attribute under the point is read back, and the string's position in the list goes to the
 * callback. Marking works on the copy in `as`, which is then shown.
 */
#include "ui/RichLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextFrame.h"
#include "platform/ui/Utf16.h"

namespace qf::ui {

std::shared_ptr<RichLabel> RichLabel::initWithFrame(uikit::Rect frame) {
  auto label = std::make_shared<RichLabel>(frame);
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // Weak, because the label holds the recognizer and the recognizer holds this action; a strong
  // capture would keep the label alive forever.
  std::weak_ptr<RichLabel> weak = label;
  tap->addAction([weak](uikit::GestureRecognizer& r) {
    if (auto self = weak.lock()) self->tapAction(r);
  });
  label->addGestureRecognizer(tap);
  label->userInteractionEnabled = true;
  return label;
}

void RichLabel::setAttributedText(const uikit::AttributedString& text) {
  Label::setAttributedText(text);
  as = text;
}

void RichLabel::openTapOnTexts(const std::vector<std::string>& list, std::function<void(int)> block) {
  texts = list;
  tapBlock = std::move(block);
  if (as.empty() && !text().empty()) as = uikit::AttributedString(text());
  // Attribute ranges count UTF-16 units, so the search does too: in "😀ab" the part "ab" starts at
  // 2, not at byte 4.
  const auto whole = uikit::utf16::toUtf16(as.string());
  for (const auto& t : texts) {
    const auto part = uikit::utf16::toUtf16(t);
    // An empty string would be found at 0 and mark an empty range.
    if (part.empty()) continue;
    const auto at = whole.find(part);
    if (at == std::u16string::npos) continue;
    as.addCustom({at, part.size()}, kTapAttribute, t);
    as.addCustom({at, part.size()}, uikit::TextAttributes::kLink, t);
  }
  Label::setAttributedText(as);
}

void RichLabel::tapAction(const uikit::GestureRecognizer& recognizer) {
  auto attributes = textAttributesAtPoint(recognizer.locationIn(this));
  if (!attributes || !tapBlock) return;
  auto it = attributes->custom.find(kTapAttribute);
  if (it == attributes->custom.end()) return;
  // The first match wins, so a string listed twice reports its lower index.
  auto found = std::find(texts.begin(), texts.end(), it->second);
  if (found == texts.end()) return;
  // Called through a copy, so the callback may replace tapBlock without destroying the function
  // that is running.
  auto block = tapBlock;
  block(static_cast<int>(found - texts.begin()));
}

std::optional<uikit::TextAttributes> RichLabel::textAttributesAtPoint(uikit::Point point) const {
  const double w = frame().width(), h = frame().height();
  const uikit::AttributedString shown = attributedText() ? *attributedText() : uikit::AttributedString(text());
  uikit::TextFrame laid(shown, font, {0, 0, w, h});
  const auto& lines = laid.lines();
  if (lines.empty()) return std::nullopt;
  double x = point.x;
  // The layout starts at the top but the text is drawn centred, so the point moves up by half the
  // space under the last baseline: with that origin.y at 60, by 30.
  double y = point.y - (h - (h - lines.back().origin.y)) / 2;
  for (size_t n = 0; n < lines.size(); ++n) {
    const auto& line = lines[n];
    const double fromTop = h - line.origin.y;
    // Line origins count from the bottom. With h = 100, origin.y = 84 and descent 4, the line
    // takes every y below 20, points above the text included.
    if (!(y < std::floor(fromTop) + std::floor(line.descent))) continue;
    if (textAlignment == uikit::TextAlignment::Center) x -= (w - line.width) / 2;
    if (textAlignment == uikit::TextAlignment::Right) x -= w - line.width;
    x -= line.origin.x;
    const size_t index = laid.characterIndexAt(n, x);
    for (const auto& run : line.runs) {
      if (run.range.location <= index && index <= run.range.end()) return run.attributes;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qf::ui
