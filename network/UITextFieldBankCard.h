#pragma once

#include <string>

#include "platform/ui/TextField.h"

namespace qf::network {

// Inserts one typed character into a card-number field and regroups the
// digits in fours, keeping the caret after the typed character. A field
// never starts with "0" and holds at most 23 characters (19 digits); a range
// beyond the text is refused. Returns whether the field changed.
bool showCardNoWithSpace(uikit::TextField& field, uikit::TextRange range, const std::string& string);

}  // namespace qf::network
