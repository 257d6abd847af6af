#pragma once

#include <string>

#include "platform/ui/Font.h"

namespace qf::uikit {

// The face name of the system font in a weight ("Thin", "Light", "Medium",
// "SemiBold", "Heavy", "Black"): the family's part before "-", "-" and the
// weight, without blanks.
std::string getSystemFontNameOfWeight(const std::string& weightName);
uikit::Font thinSystemFontOfSize(double size);
uikit::Font lightSystemFontOfSize(double size);
uikit::Font mediumSystemFontOfSize(double size);
uikit::Font semiBoldSystemFontOfSize(double size);
uikit::Font heavySystemFontOfSize(double size);
uikit::Font blackSystemFontOfSize(double size);

}  // namespace qf::uikit
