#pragma once

// Number objects: a JSON number from a reply, or any arithmetic value.

#include <concepts>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "network/NSStringCommon.h"

namespace qf::network {

template <typename T>
concept NumberObject = std::is_arithmetic_v<T> || std::same_as<T, nlohmann::json>;

// The number's text as the platform writes it: "12345", "-5", "12.5", "1" for
// true; the empty text for a value that is no number.
std::string numberStringValue(const nlohmann::json& number);

// Orders two numbers as decimals through their texts: -1, 0 or 1.
template <NumberObject L, NumberObject R>
int compareWith(const L& left, const R& right) {
  return compareWith(std::string_view(numberStringValue(nlohmann::json(left))),
                     std::string_view(numberStringValue(nlohmann::json(right))));
}

}  // namespace qf::network
