/*
 * Turns date texts into dates: the fixed-format reader delegates to the general one, which parses
 * under DateText's Device regime.
 */
#include "network/NSStringDateCommon.h"

namespace qf::network {

std::optional<Date> date(std::string_view text) { return dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss"); }

std::optional<Date> dateWithDateFormat(std::string_view text, std::string_view format) {
  return DateText::parse(text, format, DateText::Regime::Device);
}

}  // namespace qf::network
