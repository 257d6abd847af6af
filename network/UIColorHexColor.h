#pragma once

#include <string_view>

#include "platform/ui/Color.h"

namespace qf::network {

// RRGGBB, optionally after "#" or "0X" (any case, surrounding white space
// ignored); anything else gives the clear colour.
uikit::Color colorWithHexString(std::string_view text, double alpha = 1);
// The colour's red, green and blue with a new alpha.
inline uikit::Color getColorOpacity(const uikit::Color& color, double alpha) { return color.withAlpha(alpha); }

}  // namespace qf::network
