#pragma once

#include "platform/ui/TextField.h"

namespace qf::uikit {

// Selection of a field in UTF-16 units.
inline uikit::TextRange selectedRange(const uikit::TextField& field) { return field.selectedRange(); }
inline void setSelectedRange(uikit::TextField& field, uikit::TextRange range) { field.setSelectedRange(range); }

}  // namespace qf::uikit
