#pragma once

#include <string>
#include <string_view>

namespace qf::uikit {

// A text in double quotes for the screen dump: backslash, quote, line feed,
// carriage return and tab are escaped, so that every view stays on one line.
inline std::string dumpQuote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace qf::uikit
