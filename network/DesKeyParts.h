#pragma once

#include <array>
#include <optional>
#include <string>

#include "network/ZQR3Des.h"

namespace qf::network {

struct DesKeyParts {
  ZQR3Des::Bytes part1, part2, part3;
};

// The three texts of a key setting as 3DES key parts when each is exactly 8
// ASCII digits. Otherwise none, and `offReport` is reported once per distinct
// value of the setting, never with the value.
std::optional<DesKeyParts> desKeyParts(const std::array<std::string, 3>& parts, const std::string& offReport);

}  // namespace qf::network
