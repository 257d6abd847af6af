#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qf::foundation {

// The one text form of a parameter value, shared by the appKey digest, REST
// path elements and form encoding: text unchanged; a number as its shortest
// decimal text (2 -> "2", 0.5 -> "0.5", 1.0 -> "1"); a boolean as "1" or "0";
// null as "<null>"; arrays and objects as compact JSON.
std::string valueText(const nlohmann::json& value);

}  // namespace qf::foundation
