#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// Text measuring and the countdown highlight of the string category. Sizes
// come from the toolkit's text metrics.

// Width of the text laid out at the height, plus 1; 0 for an absent or empty text.
double stringWidthWithFont(std::optional<std::string_view> text, const uikit::Font& font, double height);
// Height of the text laid out at the width, plus 1; 0 for an absent or empty text.
double stringHeightWithFont(std::optional<std::string_view> text, const uikit::Font& font, double width);
// Size of the text in the system font of that size within the box.
uikit::Size sizeWithFontSize(std::string_view text, double fontSize, uikit::Size maxSize);
// The same within (width, screen height - 100).
uikit::Size sizeWithFontSize(std::string_view text, double fontSize, double width);
// The whole text in the font and normal colour, every run of two digits in
// the highlight colour. Defaults: 16-point system font, RGB 74, 74, 74, red.
uikit::AttributedString getTimeArrrinbutedFont(std::string_view text, std::optional<uikit::Font> font = std::nullopt,
                                               std::optional<uikit::Color> nomalColor = std::nullopt,
                                               std::optional<uikit::Color> heightColor = std::nullopt);

}  // namespace qf::uikit
