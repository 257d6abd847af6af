/*
 * Colours parts of a label's text by searching for them. The single version adds to the label's
 * present attributed text, so repeated calls build up; the list version starts afresh from the
 * plain text and drops earlier attributes.
 */
#include "ui/categories/UILabelChangeTextColor.h"

#include <optional>

#include "platform/ui/Utf16.h"

namespace qf::uikit {

namespace {

// Position of the first occurrence in UTF-16 units, if any.
std::optional<size_t> findUnits(const std::string& text, const std::string& part) {
  // find reports an empty part at position 0, so it is ruled out first.
  if (part.empty()) return std::nullopt;
  auto pos = text.find(part);
  if (pos == std::string::npos) return std::nullopt;
  // find counts bytes but attribute ranges count UTF-16 units: in UTF-8 "€5" the "5" is at byte 3
  // and unit 1.
  return uikit::utf16::length(std::string_view(text).substr(0, pos));
}

}  // namespace

void rangeStr(uikit::Label& label, const std::string& part, uikit::Color color) {
  const std::string text = label.attributedText() ? label.attributedText()->string() : label.text();
  if (text.empty()) return;
  auto at = findUnits(text, part);
  if (!at) return;
  uikit::AttributedString out = label.attributedText() ? *label.attributedText() : uikit::AttributedString(text);
  out.addColor({*at, uikit::utf16::length(part)}, color);
  label.setAttributedText(out);
}

void rangestrArr(uikit::Label& label, const std::vector<std::string>& parts, const std::vector<uikit::Color>& colors) {
  const std::string text = label.text();
  uikit::AttributedString out(text);
  // The shorter list ends the loop; surplus parts or colours are ignored.
  for (size_t i = 0; i < parts.size() && i < colors.size(); ++i) {
    if (auto at = findUnits(text, parts[i])) out.addColor({*at, uikit::utf16::length(parts[i])}, colors[i]);
  }
  label.setAttributedText(out);
}

}  // namespace qf::uikit
