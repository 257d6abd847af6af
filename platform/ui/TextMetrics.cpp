/*
 * Measures and wraps text by arithmetic on font sizes alone. Plain and attributed text are first
 * turned into the same glyph list, one entry per code point with its width and size; wrap() cuts
 * that list into index ranges, and sizeOf(), lines() or lineRanges() turn the ranges into a size,
 * strings or pairs. Since they share wrap(), a measured height and the lines handed out agree for
 * the same width and limit.
 */
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <optional>

#include "platform/ui/Utf16.h"

namespace qf::uikit {
namespace {

struct Glyph {
  char32_t cp;
  double width;
  double size;
};

struct Line {
  size_t begin;
  size_t end;
};

// Greedy wrap into ranges that leave out the newline and the blanks skipped after a cut. With
// glyphs 5 wide and a width of 20, "ab cd" overflows at "d"; the break noted after the blank cuts
// at 3, giving [0,3) and [3,5).
std::vector<Line> wrap(const std::vector<Glyph>& g, double maxWidth, int maxLines) {
  std::vector<Line> out;
  size_t start = 0;
  double w = 0;
  size_t lastBreak = std::string::npos;  // index after which a break may go
  auto push = [&](size_t end) {
    out.push_back({start, end});
  };
  size_t i = 0;
  while (i < g.size()) {
    if (g[i].cp == '\n') {
      push(i);
      start = i + 1;
      w = 0;
      lastBreak = std::string::npos;
      ++i;
      continue;
    }
    bool blank = TextMetrics::isBlank(g[i].cp);
    // Blanks never overflow, they hang past the edge. The small tolerance absorbs rounding in the
    // sum, and i > start lets a glyph wider than the line stand alone, without which the loop
    // would not advance.
    if (!blank && w + g[i].width > maxWidth + 1e-9 && i > start) {
      size_t cut = i;
      if (lastBreak != std::string::npos && lastBreak + 1 > start && lastBreak + 1 < i) cut = lastBreak + 1;
      push(cut);
      start = cut;
      while (start < g.size() && TextMetrics::isBlank(g[start].cp)) ++start;
      w = 0;
      // The glyphs from the cut up to i move to the new line, so their widths are counted again
      // before i is retried.
      for (size_t k = start; k < i; ++k) w += g[k].width;
      lastBreak = std::string::npos;
      if (start > i) i = start;
      continue;
    }
    w += g[i].width;
    if (blank || TextMetrics::isCjk(g[i].cp)) lastBreak = i;
    // Together with the line above, this allows a break on either side of a CJK character, also
    // where it meets Latin text.
    if (i + 1 < g.size() && TextMetrics::isCjk(g[i + 1].cp)) lastBreak = i;
    ++i;
  }
  // A final newline opens one more, empty line: "a\n" gives [0,1) and [2,2).
  if (start < g.size() || (!g.empty() && g.back().cp == '\n')) push(g.size());
  if (maxLines > 0 && out.size() > static_cast<size_t>(maxLines)) out.resize(maxLines);
  return out;
}

Size sizeOf(const std::vector<Glyph>& g, const std::vector<Line>& lines, double fallbackSize) {
  Size s;
  for (const auto& l : lines) {
    size_t e = l.end;
    while (e > l.begin && TextMetrics::isBlank(g[e - 1].cp)) --e;
    double w = 0, size = 0;
    for (size_t k = l.begin; k < e; ++k) w += g[k].width;
    // Runs to l.end, not e: a trailing blank in a larger font adds no width but still raises the
    // line.
    for (size_t k = l.begin; k < l.end; ++k) size = std::max(size, g[k].size);
    // An empty line has no glyph to take a size from, yet must keep its height.
    if (size == 0) size = fallbackSize;
    s.width = std::max(s.width, w);
    s.height += size * 1.2;
  }
  return s;
}

std::vector<Glyph> glyphs(std::string_view text, double size) {
  std::vector<Glyph> g;
  for (char32_t cp : utf16::codePoints(text)) g.push_back({cp, TextMetrics::characterWidth(cp, size), size});
  return g;
}

}  // namespace

bool TextMetrics::isCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

double TextMetrics::characterWidth(char32_t cp, double fontSize) {
  // A newline still takes a place in the glyph list, so indices match the text's code points.
  if (cp == '\n') return 0;
  if (isCjk(cp)) return fontSize;
  return 0.5 * fontSize * static_cast<double>(utf16::unitsOf(cp));
}

double TextMetrics::width(std::string_view text, const Font& font) { return measure(text, font).width; }

Size TextMetrics::measure(std::string_view text, const Font& font, double maxWidth, int maxLines) {
  if (text.empty()) return {};
  auto g = glyphs(text, font.size);
  return sizeOf(g, wrap(g, maxWidth, maxLines), font.size);
}

std::vector<std::string> TextMetrics::lines(std::string_view text, const Font& font, double maxWidth, int maxLines) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  auto g = glyphs(text, font.size);
  for (const auto& l : wrap(g, maxWidth, maxLines)) {
    size_t e = l.end;
    while (e > l.begin && TextMetrics::isBlank(g[e - 1].cp)) --e;
    std::vector<char32_t> cps;
    for (size_t k = l.begin; k < e; ++k) cps.push_back(g[k].cp);
    out.push_back(utf16::fromCodePoints(cps));
  }
  return out;
}

namespace {

std::vector<Glyph> glyphs(const AttributedString& text, const Font& base) {
  std::vector<Glyph> g;
  // One pass over the runs alongside the characters: asking each character
  // for its attributes would look at every span once per character.
  const auto runs = text.runs();
  size_t run = 0;
  size_t unit = 0;
  for (char32_t cp : utf16::codePoints(text.string())) {
    while (run < runs.size() && unit >= runs[run].range.end()) ++run;
    // The conditional yields a temporary, which the const reference keeps alive for this
    // iteration. Text after the last run falls back to the base font.
    const auto& font = run < runs.size() ? runs[run].attributes.font : std::optional<Font>{};
    double size = font ? font->size : base.size;
    g.push_back({cp, TextMetrics::characterWidth(cp, size), size});
    unit += utf16::unitsOf(cp);
  }
  return g;
}

}  // namespace

Size TextMetrics::measure(const AttributedString& text, const Font& base, double maxWidth, int maxLines) {
  if (text.empty()) return {};
  auto g = glyphs(text, base);
  return sizeOf(g, wrap(g, maxWidth, maxLines), base.size);
}

std::vector<std::pair<size_t, size_t>> TextMetrics::lineRanges(const AttributedString& text, const Font& base,
                                                               double maxWidth) {
  std::vector<std::pair<size_t, size_t>> out;
  if (text.empty()) return out;
  // The limit of 0 keeps all lines.
  for (const auto& l : wrap(glyphs(text, base), maxWidth, 0)) out.emplace_back(l.begin, l.end);
  return out;
}

}  // namespace qf::uikit
