#pragma once

#include "platform/ui/Label.h"

namespace qf::network {

// Fits the label's width to its text; origin and height stay.
void withToFit(uikit::Label& label);
// Where the label's text ends, in the superview's x coordinates.
double textOff(const uikit::Label& label);

// Colours the first occurrence of `part` in the label's text.
void rangeStr(uikit::Label& label, const std::string& part, uikit::Color color);
// Colours the first occurrence of each text with the colour of the same index.
void rangestrArr(uikit::Label& label, const std::vector<std::string>& parts, const std::vector<uikit::Color>& colors);

// Pushes a short text to the top (bottom) of a multi-line label by adding
// line ends and blanks after (before) it.
void alignTop(uikit::Label& label);
void alignBottom(uikit::Label& label);

}  // namespace qf::network
