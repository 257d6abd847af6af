#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/runtime/PrintableText.h"

namespace qf::uikit {

// A text in double quotes for the screen dump: backslash and quote are
// escaped, then every control character, C1 control and byte that is not
// UTF-8 as in the rest of the terminal output ("\n", "\x1b"). Texts come
// from servers and payloads: none may move a reader's cursor or split a view
// over two lines.
inline std::string dumpQuote(std::string_view s) {
  std::string quoted;
  for (char c : s) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return "\"" + platform::printableText(quoted, std::numeric_limits<std::size_t>::max() / 2) + "\"";
}

}  // namespace qf::uikit
