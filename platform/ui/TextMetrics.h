#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// Deterministic text measurement, so that layouts computed from text sizes
// are the same on every machine:
//   - a CJK character (CJK ideographs, radicals, symbols and punctuation,
//     kana, Hangul, CJK compatibility and full-width forms) is 1.0 x the font
//     size wide; every other character is 0.5 x the font size per UTF-16
//     unit (so an emoji outside the basic plane is 1.0 x the size);
//   - the weight and the face name do not change widths;
//   - a line is 1.2 x the font size high (the largest size on the line for
//     attributed text); ascent 0.8 x size, descent 0.2 x size;
//   - wrapping is greedy at the given width: a line breaks after the last
//     blank that fits, or between two CJK characters, or else before the
//     character that would overflow; "\n" always breaks; blanks at the end of
//     a line do not count towards its width;
//   - a limit of n lines (0 = none) cuts the text after the n-th line;
//   - the empty text measures 0 x 0.
class TextMetrics {
 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  static bool isCjk(char32_t cp);
  // A blank a line may break after, and which does not count at a line's end.
  static bool isBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }
  static double characterWidth(char32_t cp, double fontSize);
  static double lineHeight(const Font& font) { return font.size * 1.2; }
  static double ascent(const Font& font) { return font.size * 0.8; }
  static double descent(const Font& font) { return font.size * 0.2; }

  // Width of the text on one line (the widest line when it holds "\n").
  static double width(std::string_view text, const Font& font);
  static Size measure(std::string_view text, const Font& font, double maxWidth = kUnbounded, int maxLines = 0);
  static std::vector<std::string> lines(std::string_view text, const Font& font, double maxWidth = kUnbounded,
                                        int maxLines = 0);
  // Runs without a font use `base`.
  static Size measure(const AttributedString& text, const Font& base, double maxWidth = kUnbounded,
                      int maxLines = 0);
  // The lines of the attributed text wrapped as measure() wraps it, as
  // code-point index ranges [begin, end) without the line's "\n".
  static std::vector<std::pair<size_t, size_t>> lineRanges(const AttributedString& text, const Font& base,
                                                           double maxWidth = kUnbounded);
};

}  // namespace qf::uikit
