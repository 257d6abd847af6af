/*
 * Adjusts labels from measured text: width, text end, coloured parts and vertical padding. Colour
 * ranges count UTF-16 units while the strings are UTF-8, so positions are converted before they
 * reach an attributed string. Vertical alignment is done by changing the text itself, so a later
 * read of the label's text includes the added lines.
 */
#include "network/UILabelConfig.h"

#include <cmath>

#include "network/UIViewLocation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"

namespace qf::network {

namespace {

// Position of the first occurrence in UTF-16 units, if any.
std::optional<size_t> findUnits(const std::string& text, const std::string& part) {
  if (part.empty()) return std::nullopt;
  auto pos = text.find(part);
  if (pos == std::string::npos) return std::nullopt;
  // The byte offset is turned into units by measuring the text before it: in "é5" the "5" is at
  // byte 2 but at unit 1.
  return uikit::utf16::length(std::string_view(text).substr(0, pos));
}

// The number of line pairs that fill the label's lines below (above) the text.
int paddingLines(const uikit::Label& label) {
  const int lines = label.numberOfLines;
  if (lines <= 0) return 0;
  const double h1 = uikit::TextMetrics::measure(label.text(), label.font).height;
  if (h1 <= 0) return 0;
  const double h = uikit::TextMetrics::measure(label.text(), label.font, label.frame().width(), lines).height;
  // The height left over, counted in whole lines: 3 lines of 20 with a text that fills one give
  // (60 - 20) / 20 = 2. This takes h1 as the height of one line, so the text should have no line
  // breaks of its own.
  const int n = static_cast<int>((h1 * lines - h) / h1);
  return n > 0 ? n : 0;
}

}  // namespace

void withToFit(uikit::Label& label) {
  const auto before = label.frame();
  label.sizeToFit();
  // sizeToFit may change the height as well, so the old one is put back.
  label.setFrame({before.x(), before.y(), label.frame().width(), before.height()});
}

double textOff(const uikit::Label& label) {
  const double w = uikit::TextMetrics::measure(label.text(), label.font, uikit::Screen::width(), 0).width;
  switch (label.textAlignment) {
    case uikit::TextAlignment::Center:
      // Half the label plus half the text: x 10, width 100 and a text of 40 give 10 + 20 + 50 =
      // 80.
      return viewX(label) + w / 2 + viewWidth(label) / 2;
    case uikit::TextAlignment::Right:
      return viewMaxX(label);
    default:
      return viewX(label) + w;
  }
}

void rangeStr(uikit::Label& label, const std::string& part, uikit::Color color) {
  const std::string text = label.attributedText() ? label.attributedText()->string() : label.text();
  if (text.empty()) return;
  auto at = findUnits(text, part);
  if (!at) return;
  // Starts from the existing attributed text, so colours from earlier calls stay; rangestrArr
  // starts from plain text and replaces them.
  uikit::AttributedString out = label.attributedText() ? *label.attributedText() : uikit::AttributedString(text);
  out.addColor({*at, uikit::utf16::length(part)}, color);
  label.setAttributedText(out);
}

void rangestrArr(uikit::Label& label, const std::vector<std::string>& parts, const std::vector<uikit::Color>& colors) {
  const std::string text = label.text();
  uikit::AttributedString out(text);
  // Stops at the shorter list, so a text without a colour, or a colour without a text, is ignored.
  for (size_t i = 0; i < parts.size() && i < colors.size(); ++i) {
    if (auto at = findUnits(text, parts[i])) out.addColor({*at, uikit::utf16::length(parts[i])}, colors[i]);
  }
  label.setAttributedText(out);
}

void alignTop(uikit::Label& label) {
  const int n = paddingLines(label);
  std::string text = label.text();
  // With n = 2, "Hi" becomes "Hi" and two more lines holding one blank each.
  for (int i = 0; i < n; ++i) text += "\n ";
  if (n > 0) label.setText(text);
}

void alignBottom(uikit::Label& label) {
  const int n = paddingLines(label);
  std::string text = label.text();
  for (int i = 0; i < n; ++i) text = " \n" + text;
  if (n > 0) label.setText(text);
}

}  // namespace qf::network
