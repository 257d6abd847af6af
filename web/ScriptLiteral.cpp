/*
 * Turns text and JSON values into script literals: each public function goes through
 * dumpForScript, which serialises the value and then escapes line separators.
 */
#include "web/ScriptLiteral.h"

namespace qf::web {
namespace {

// The dump keeps other characters as they are; only these two need escapes.
std::string escapeLineSeparators(std::string dumped) {
  static constexpr std::string_view kLead = "\xE2\x80";
  std::string out;
  out.reserve(dumped.size());
  for (size_t i = 0; i < dumped.size(); ++i) {
    // In UTF-8 the two separators are E2 80 A8 and E2 80 A9, so they differ only in the third
    // byte.
    if (dumped.compare(i, kLead.size(), kLead) == 0 && i + 2 < dumped.size() &&
        (dumped[i + 2] == '\xA8' || dumped[i + 2] == '\xA9')) {
      out += dumped[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Two here and one from the loop skip the three bytes.
      i += 2;
      continue;
    }
    out += dumped[i];
  }
  return out;
}

std::string dumpForScript(const nlohmann::json& value, int indent = -1) {
  // A discarded value would otherwise dump as text that is not JSON.
  if (value.is_discarded()) return "null";
  return escapeLineSeparators(value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::string jsStringLiteral(std::string_view text) { return dumpForScript(nlohmann::json(std::string(text))); }

std::string jsValueLiteral(const nlohmann::json& value) { return dumpForScript(value); }

std::string jsPrettyValueLiteral(const nlohmann::json& value) { return dumpForScript(value, 2); }

}  // namespace qf::web
