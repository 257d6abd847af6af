#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qf::platform {

// Outside text (a server's message, a key from a file, an argument) made safe
// to print on a terminal: control characters, C1 controls and bytes that are
// not UTF-8 are shown escaped ("\n", "\x1b"), and so are the bidirectional
// controls ("\u202e"), so nothing can move the cursor, ring the bell, clear
// the screen or reorder the line; a text longer than `maxBytes` is cut at
// a character boundary and ends in "...[cut]".
std::string printableText(std::string_view text, std::size_t maxBytes = 200);

}  // namespace qf::platform
