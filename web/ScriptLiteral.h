#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::web {

// Text and values spliced into a script the client evaluates in a page.
// Both give JSON, which is also a script literal once U+2028 and U+2029 are
// escaped (older script engines end a string at either). Bytes that are not
// UTF-8 become U+FFFD; nothing throws.
std::string jsStringLiteral(std::string_view text);
// A value that is no JSON (a failed parse's discarded value) gives "null".
std::string jsValueLiteral(const nlohmann::json& value);
// The same, indented over several lines, as the pages expect reply objects.
std::string jsPrettyValueLiteral(const nlohmann::json& value);

}  // namespace qf::web
