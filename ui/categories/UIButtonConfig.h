#pragma once

#include <optional>
#include <string>

#include "platform/ui/Button.h"

namespace qf::uikit {

// Disabled buttons show this colour.
inline uikit::Color disabledButtonColor() { return uikit::Color::rgb(182, 196, 206); }

// Solid background for normal (the colour) and disabled (the fixed grey),
// with corners of 5 unless the button already has its own.
void configBgImageWithColor(uikit::Button& button, uikit::Color color,
                            std::optional<std::string> title = std::nullopt);
void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title,
                            unsigned state, bool corner);

}  // namespace qf::uikit
