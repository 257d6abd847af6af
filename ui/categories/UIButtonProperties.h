#pragma once

#include <string>

#include "platform/ui/Button.h"

namespace qf::uikit {

// Title colours for normal and selected, the normal title and its system font size.
void setProperties(uikit::Button& button, uikit::Color color, uikit::Color selectedColor, const std::string& text,
                   double textSize);

}  // namespace qf::uikit
