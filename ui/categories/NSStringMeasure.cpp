#include "ui/categories/NSStringMeasure.h"

#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"

namespace qf::uikit {

namespace {

constexpr double kUnboundedExtent = 999999;

// The platform rounds measured extents up to whole points.
double ceilExtent(double value) { return std::ceil(value); }

// Lines that fit into a box of the given height (at least one, as the
// platform always lays out the first line).
int linesWithin(const uikit::Font& font, double height) {
  const double line = uikit::TextMetrics::lineHeight(font);
  if (line <= 0) return 0;
  int lines = static_cast<int>(std::floor(height / line));
  return lines < 1 ? 1 : lines;
}

}  // namespace

double stringWidthWithFont(std::optional<std::string_view> text, const uikit::Font& font, double height) {
  if (!text || text->empty()) return 0;
  auto size = uikit::TextMetrics::measure(*text, font, kUnboundedExtent, linesWithin(font, height));
  return ceilExtent(size.width) + 1;
}

double stringHeightWithFont(std::optional<std::string_view> text, const uikit::Font& font, double width) {
  if (!text || text->empty()) return 0;
  auto size = uikit::TextMetrics::measure(*text, font, width);
  return ceilExtent(size.height) + 1;
}

uikit::Size sizeWithFontSize(std::string_view text, double fontSize, uikit::Size maxSize) {
  const auto font = uikit::Font::system(fontSize);
  auto size = uikit::TextMetrics::measure(text, font, maxSize.width, linesWithin(font, maxSize.height));
  return {ceilExtent(size.width), ceilExtent(size.height)};
}

uikit::Size sizeWithFontSize(std::string_view text, double fontSize, double width) {
  return sizeWithFontSize(text, fontSize, uikit::Size{width, uikit::Screen::height() - 100});
}

uikit::AttributedString getTimeArrrinbutedFont(std::string_view text, std::optional<uikit::Font> font,
                                               std::optional<uikit::Color> nomalColor,
                                               std::optional<uikit::Color> heightColor) {
  const uikit::Font f = font.value_or(uikit::Font::system(16));
  uikit::TextAttributes normal;
  normal.font = f;
  normal.color = nomalColor.value_or(uikit::Color::rgb(74, 74, 74));
  uikit::AttributedString out(std::string(text), normal);
  const uikit::Color highlight = heightColor.value_or(uikit::Color{1, 0, 0, 1});
  // Non-overlapping pairs of decimal digits, left to right, as a "\d{2}" scan
  // finds them; like the regular expression, any script's digits count.
  const auto units = uikit::utf16::toUtf16(text);
  const int32_t count = static_cast<int32_t>(units.size());
  const auto* data = reinterpret_cast<const UChar*>(units.data());
  int32_t i = 0;
  while (i < count) {
    const int32_t start = i;
    UChar32 first = 0;
    U16_NEXT(data, i, count, first);
    if (!u_isdigit(first) || i >= count) continue;
    int32_t end = i;
    UChar32 second = 0;
    U16_NEXT(data, end, count, second);
    if (!u_isdigit(second)) continue;  // the second is looked at again as a first
    uikit::TextAttributes run;
    run.font = f;
    run.color = highlight;
    out.addAttributes({static_cast<size_t>(start), static_cast<size_t>(end - start)}, run);
    i = end;
  }
  return out;
}

}  // namespace qf::uikit
