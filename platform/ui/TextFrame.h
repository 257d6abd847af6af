#pragma once

#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// An attributed text laid out in a rectangle on the TextMetrics rules, read
// the way a typesetter reports it: each line's origin is its baseline's
// left end with y measured up from the bottom of the rectangle. Only lines
// that fit wholly in the rectangle's height are laid out. Ranges and indices
// count UTF-16 units.
class TextFrame {
 public:
  struct Run {
    TextRange range;
    double ascent = 0;
    double descent = 0;
    double width = 0;  // typographic width
    TextAttributes attributes;
  };
  struct Line {
    TextRange range;  // up to the next line's first character
    Point origin;
    double ascent = 0;
    double descent = 0;
    double width = 0;  // typographic width, without blanks at the end
    std::vector<Run> runs;
  };

  TextFrame() = default;
  // Runs without a font use `base`.
  TextFrame(const AttributedString& text, const Font& base, Rect rect);

  const std::vector<Line>& lines() const { return lines_; }
  Rect rect() const { return rect_; }
  // The x of the character's leading edge from the line's origin (the
  // line's end for an index past it).
  double offsetForCharacter(size_t line, size_t index) const;
  // The caret index nearest to x (from the line's origin): a point on the
  // trailing half of a character gives the index after it.
  size_t characterIndexAt(size_t line, double x) const;

 private:
  struct Glyph {
    size_t unit;  // UTF-16 index
    size_t units;
    double width;
  };
  std::vector<Line> lines_;
  std::vector<std::vector<Glyph>> glyphs_;  // per line
  Rect rect_;
};

}  // namespace qf::uikit
