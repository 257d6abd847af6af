#pragma once

#include "platform/ui/Color.h"

namespace qf::uikit {

// The colour's red, green and blue with a new alpha.
inline uikit::Color getColorOpacity(const uikit::Color& color, double alpha) { return color.withAlpha(alpha); }

}  // namespace qf::uikit
