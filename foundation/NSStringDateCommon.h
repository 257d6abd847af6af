#pragma once

// Date texts read in the device's time zone and locale.

#include <optional>
#include <string_view>

#include "foundation/DateText.h"

namespace qf::foundation {

// "yyyy-MM-dd HH:mm:ss".
std::optional<Date> date(std::string_view text);
std::optional<Date> dateWithDateFormat(std::string_view text, std::string_view format);

}  // namespace qf::foundation
