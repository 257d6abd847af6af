/*
 * Supplies texts from the app's string table and styles their endings. format looks its key up
 * through localized; withTail takes finished text.
 */
#include "features/wealth/ExperienceText.h"

#include <algorithm>

#include "platform/runtime/Bundle.h"
#include "platform/ui/Utf16.h"

namespace qf::wealth::experience_text {

std::string localized(std::string_view key) { return platform::Bundle::main().localizedString(key); }

std::string format(std::string_view key, std::string_view argument) {
  std::string text = localized(key);
  const auto at = text.find("%@");
  if (at == std::string::npos) return text + std::string(argument);
  // Replaces the two characters of the first "%@" only; a second one would stay in the text.
  return text.replace(at, 2, argument);
}

uikit::AttributedString withTail(const std::string& text, const uikit::Font& font, uikit::Color color,
                                 size_t tailLength, const uikit::Font& tailFont, uikit::Color tailColor) {
  uikit::TextAttributes normal;
  normal.font = font;
  normal.color = color;
  uikit::AttributedString out(text, normal);
  const size_t length = out.length();
  const size_t tail = std::min(tailLength, length);
  uikit::TextAttributes special;
  special.font = tailFont;
  special.color = tailColor;
  // With 5 units and a tail of 2 the range is {3, 2}; a tail of 9 is cut to 5 and restyles
  // everything.
  if (tail > 0) out.addAttributes({length - tail, tail}, special);
  return out;
}

}  // namespace qf::wealth::experience_text
