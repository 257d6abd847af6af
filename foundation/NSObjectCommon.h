#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qf::foundation {

// Compact UTF-8 JSON text of a dictionary or array; nothing for any other
// value or one holding text that is not UTF-8.
std::optional<std::string> json(const nlohmann::json& value);

}  // namespace qf::foundation
