/*
 * Parses date text under the device regime; the fixed-format function is a shorthand for the one
 * that takes a format.
 */
#include "foundation/NSStringDateCommon.h"

namespace qf::foundation {

std::optional<Date> date(std::string_view text) { return dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss"); }

std::optional<Date> dateWithDateFormat(std::string_view text, std::string_view format) {
  return DateText::parse(text, format, DateText::Regime::Device);
}

}  // namespace qf::foundation
