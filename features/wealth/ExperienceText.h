#pragma once

#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace qf::wealth::experience_text {

// The app's string-table text of the key.
std::string localized(std::string_view key);
// The key's format with its one "%@" filled (the argument appended when the
// format has none).
std::string format(std::string_view key, std::string_view argument);
// The text in `font` and `color`, its last `tailLength` characters (UTF-16
// units, clamped) in `tailFont` and `tailColor`.
uikit::AttributedString withTail(const std::string& text, const uikit::Font& font, uikit::Color color,
                                 size_t tailLength, const uikit::Font& tailFont, uikit::Color tailColor);

}  // namespace qf::wealth::experience_text
