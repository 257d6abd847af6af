#pragma once

#include "platform/ui/Label.h"

namespace qf::uikit {

// Fits the label's width to its text; origin and height stay.
void withToFit(uikit::Label& label);
// Where the label's text ends, in the superview's x coordinates.
double textOff(const uikit::Label& label);

}  // namespace qf::uikit
