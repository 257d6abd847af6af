#pragma once

#include <string>
#include <string_view>

namespace qf::platform {

// Characters kept as they are besides ASCII letters and digits.
inline constexpr std::string_view kUnreservedMarks = "-._~";
// What a single path segment may hold unescaped ("/" is escaped).
inline constexpr std::string_view kPathSegmentMarks = "-._~!$&'()*+,;=:@";

// Percent-encodes every byte that is not an ASCII letter or digit or one of
// `keep`, with upper-case hex digits.
std::string percentEncode(std::string_view text, std::string_view keep = kUnreservedMarks);

}  // namespace qf::platform
