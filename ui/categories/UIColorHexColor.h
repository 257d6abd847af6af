#pragma once

#include <string_view>

#include "platform/ui/Color.h"

namespace qf::uikit {

// RRGGBB, optionally after "#" or "0X" (any case, surrounding white space
// ignored); anything else gives the clear colour.
uikit::Color colorWithHexString(std::string_view text, double alpha = 1);

}  // namespace qf::uikit
