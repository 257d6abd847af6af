#pragma once

#include <string>
#include <vector>

#include "platform/ui/Label.h"

namespace qf::uikit {

// Colours the first occurrence of `part` in the label's text; nothing when
// either text is empty or it does not occur.
void rangeStr(uikit::Label& label, const std::string& part, uikit::Color color);
// Colours the first occurrence of each text with the colour of the same index.
void rangestrArr(uikit::Label& label, const std::vector<std::string>& parts, const std::vector<uikit::Color>& colors);

}  // namespace qf::uikit
