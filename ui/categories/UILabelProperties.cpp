/*
 * Sets up labels in one call and builds texts whose parts differ in size. Several of the yield
 * functions split off the last character and go through one two-range builder, which picks the
 * face, clamps both ranges and applies the normal attributes before the special ones. The currency
 * variant instead styles the whole text and then shrinks its percent signs. Positions and lengths
 * are UTF-16 units, not bytes of the std::string. For an empty text the builder returns nothing,
 * which its callers turn into an empty attributed text, so no old text stays on the label.
 */
#include "ui/categories/UILabelProperties.h"

#include "platform/ui/Utf16.h"

namespace qf::uikit {

namespace {

// "System" is a marker for the system font, not a face name to look up.
uikit::Font face(const std::string& name, double size) {
  return name == "System" ? uikit::Font::system(size) : uikit::Font::named(name, size);
}

// The split the builders use: everything but the last character, and the last one.
void lastApart(uikit::Label& label, const std::string& text, uikit::Color color, double bodySize, double lastSize,
               const std::string& fontName) {
  const size_t length = uikit::utf16::length(text);
  // The last character may be a surrogate pair.
  const auto characters = uikit::utf16::characters(text);
  const size_t lastLength = characters.empty() ? 0 : uikit::utf16::length(characters.back());
  // "8.5%" has 4 units, so the body is {0, 3} and the last character {3, 1}. A closing surrogate
  // pair counts 2 units and stays in one range. An empty text makes both lengths 0, so the
  // subtraction cannot wrap.
  const size_t body = length - lastLength;
  auto built = createAttribuedString(text, color, {0, body}, bodySize, color, {body, lastLength}, lastSize, fontName);
  label.setAttributedText(built.value_or(uikit::AttributedString()));
}

// For a length of 5, {3, 10} becomes {3, 2} and {7, 2} becomes {5, 0}. Testing the location first
// keeps the unsigned subtraction from wrapping, and comparing lengths avoids adding location and
// length, which could overflow.
uikit::TextRange clamp(uikit::TextRange range, size_t length) {
  if (range.location >= length) return {length, 0};
  return {range.location, std::min(range.length, length - range.location)};
}

}  // namespace

void setProperties(uikit::Label& label, const std::string& text, double textSize, uikit::Color textColor,
                   uikit::TextAlignment alignment, std::optional<uikit::Color> backgroundColor) {
  label.backgroundColor = backgroundColor;
  label.setText(text);
  label.font = uikit::Font::system(textSize);
  label.textAlignment = alignment;
  label.textColor = textColor;
}

std::optional<uikit::AttributedString> createAttribuedString(const std::string& text, uikit::Color normalColor,
                                                              uikit::TextRange normalRange, double normalSize,
                                                              uikit::Color sepcialColor, uikit::TextRange specialRange,
                                                              double specialSize, const std::string& fontName) {
  if (text.empty()) return std::nullopt;
  const size_t length = uikit::utf16::length(text);
  uikit::AttributedString out(text);
  uikit::TextAttributes normal;
  normal.font = face(fontName, normalSize);
  normal.color = normalColor;
  out.addAttributes(clamp(normalRange, length), normal);
  uikit::TextAttributes special;
  special.font = face(fontName, specialSize);
  special.color = sepcialColor;
  // Applied second, so where the two ranges overlap the special font and colour are set last.
  // Units outside both ranges get no attributes here.
  out.addAttributes(clamp(specialRange, length), special);
  return out;
}

void attribuedString(uikit::Label& label, const std::string& text, uikit::Color normalColor,
                     uikit::TextRange normalRange, double normalSize, uikit::Color sepcialColor,
                     uikit::TextRange specialRange, double specialSize) {
  auto built = createAttribuedString(text, normalColor, normalRange, normalSize, sepcialColor, specialRange, specialSize);
  label.setAttributedText(built.value_or(uikit::AttributedString()));
}

void currencyYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                   const std::string&) {
  // The face is not used: always the system font.
  uikit::AttributedString out(text);
  // The whole text is styled first; done after the loop, it would put the 49-point font over the
  // smaller percent signs.
  uikit::TextAttributes whole;
  whole.font = uikit::Font::system(49);
  whole.color = color;
  out.addAttributes({0, out.length()}, whole);
  const auto units = uikit::utf16::toUtf16(text);
  // A "%" is a single UTF-16 unit, so the index serves directly as the range's location: in
  // "7%+1%" units 1 and 4 get 24 points.
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i] == u'%') out.addFont({i, 1}, uikit::Font::system(24));
  label.setAttributedText(out);
}

void topYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                              const std::string& fontName) {
  lastApart(label, text, color, 40, 24, fontName);
}

void topYieldAttributedString(uikit::Label& label, const std::string& text, uikit::Color normalColor,
                              uikit::TextRange normalRange, double normalSize, uikit::Color sepcialColor,
                              uikit::TextRange specialRange, double specialSize) {
  attribuedString(label, text, normalColor, normalRange, normalSize, sepcialColor, specialRange, specialSize);
}

void listYeildAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                               const std::string& fontName) {
  // Both sizes are equal, so the split leaves no visible difference between the last character and
  // the rest.
  lastApart(label, text, color, 28, 28, fontName);
}

void listEarnedAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                const std::string& fontName) {
  const size_t length = uikit::utf16::length(text);
  // The special range is empty and sits at the end of the text, so the normal attributes cover
  // everything.
  auto built = createAttribuedString(text, color, {0, length}, 28, color, {length, 0}, 28, fontName);
  label.setAttributedText(built.value_or(uikit::AttributedString()));
}

void percentAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                             const std::string& fontName) {
  lastApart(label, text, color, 24, 12, fontName);
}

void wearthPercentAttributedString(uikit::Label& label, const std::string& text, uikit::Color color,
                                   const std::string& fontName) {
  // The body size is read from the label at the time of the call, so the label's font has to be
  // set beforehand.
  lastApart(label, text, color, label.font.size, 16, fontName);
}

}  // namespace qf::uikit
