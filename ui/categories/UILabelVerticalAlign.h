#pragma once

#include "platform/ui/Label.h"

namespace qf::uikit {

// Pushes a short text to the top (bottom) of a multi-line label by adding
// line ends and blanks after (before) it.
void alignTop(uikit::Label& label);
void alignBottom(uikit::Label& label);

}  // namespace qf::uikit
