/*
 * Lays out an attributed text into lines, style runs and caret positions. The constructor does the
 * work: it wraps through TextMetrics::lineRanges, turns code-point indices into UTF-16 offsets and
 * stores each line beside its glyph widths. The two lookups afterwards only add up those stored
 * widths, so they measure nothing again.
 */
#include "platform/ui/TextFrame.h"

#include <algorithm>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"

namespace qf::uikit {
TextFrame::TextFrame(const AttributedString& text, const Font& base, Rect rect) : rect_(rect) {
  if (text.empty()) return;
  const auto cps = utf16::codePoints(text.string());
  // The UTF-16 offset of each code point, plus a last entry for the end: "a", an emoji of two
  // units and "b" give 0, 1, 3, 4.
  std::vector<size_t> unitOf(cps.size() + 1, 0);
  for (size_t i = 0; i < cps.size(); ++i) unitOf[i + 1] = unitOf[i] + utf16::unitsOf(cps[i]);
  const auto runs = text.runs();
  const TextAttributes none;
  auto attributesAt = [&](size_t unit) -> const TextAttributes& {
    const auto* run = AttributedString::runAt(runs, unit);
    return run ? run->attributes : none;
  };
  auto sizeAt = [&](size_t unit) {
    const auto& a = attributesAt(unit);
    return a.font ? a.font->size : base.size;
  };

  auto wrapped = TextMetrics::lineRanges(text, base, rect.width());
  double top = 0;
  for (size_t n = 0; n < wrapped.size(); ++n) {
    size_t begin = n == 0 ? 0 : wrapped[n].first;
    // Running to the next line's start keeps the newline, or the blanks skipped at a wrap, in the
    // range of the line they end.
    size_t end = n + 1 < wrapped.size() ? wrapped[n + 1].first : cps.size();
    size_t visibleEnd = wrapped[n].second;
    while (visibleEnd > wrapped[n].first && TextMetrics::isBlank(cps[visibleEnd - 1])) --visibleEnd;

    Line line;
    line.range = {unitOf[begin], unitOf[end] - unitOf[begin]};
    double largest = 0;
    std::vector<Glyph> glyphs;
    for (size_t i = begin; i < end; ++i) {
      double size = sizeAt(unitOf[i]);
      largest = std::max(largest, size);
      double w = TextMetrics::characterWidth(cps[i], size);
      glyphs.push_back({unitOf[i], unitOf[i + 1] - unitOf[i], w});
      if (i >= wrapped[n].first && i < visibleEnd) line.width += w;
    }
    // A line without characters, such as the one after a final newline, takes the base size.
    if (largest == 0) largest = base.size;
    Font lineFont = base;
    lineFont.size = largest;
    double height = TextMetrics::lineHeight(lineFont);
    if (top + height > rect.height() + 1e-9) break;
    line.ascent = TextMetrics::ascent(lineFont);
    line.descent = TextMetrics::descent(lineFont);
    // At size 10 in a rect 100 high, ascent 8 and line height 12 put the baselines at 92, 80 and
    // so on.
    line.origin = {0, rect.height() - (top + line.ascent)};
    top += height;

    for (const auto& g : glyphs) {
      const auto& attributes = attributesAt(g.unit);
      if (line.runs.empty() || !(line.runs.back().attributes == attributes)) {
        Font f = attributes.font ? *attributes.font : base;
        line.runs.push_back({{g.unit, 0}, TextMetrics::ascent(f), TextMetrics::descent(f), 0, attributes});
      }
      line.runs.back().range.length += g.units;
      line.runs.back().width += g.width;
    }
    // Both vectors grow together, as the lookups use one line number for either.
    lines_.push_back(std::move(line));
    glyphs_.push_back(std::move(glyphs));
  }
}

double TextFrame::offsetForCharacter(size_t line, size_t index) const {
  if (line >= glyphs_.size()) return 0;
  double x = 0;
  for (const auto& g : glyphs_[line]) {
    if (g.unit >= index) break;
    x += g.width;
  }
  return x;
}

size_t TextFrame::characterIndexAt(size_t line, double x) const {
  if (line >= lines_.size()) return 0;
  double left = 0;
  for (const auto& g : glyphs_[line]) {
    // With two glyphs 5 wide, x = 2 gives the first one's index and x = 3 the second's.
    if (x < left + g.width / 2) return g.unit;
    left += g.width;
  }
  return lines_[line].range.end();
}

}  // namespace qf::uikit
