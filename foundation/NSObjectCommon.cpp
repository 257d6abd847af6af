/*
 * Serializes a JSON container to text, rejecting scalars first and turning a throw from the strict
 * UTF-8 check into no result.
 */
#include "foundation/NSObjectCommon.h"

namespace qf::foundation {

std::optional<std::string> json(const nlohmann::json& value) {
  if (!value.is_object() && !value.is_array()) return std::nullopt;
  try {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace qf::foundation
