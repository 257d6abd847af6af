#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::accountkit::ui {

// How the profile's gender and birthday read on screen and on the wire.
struct RQASProfileFields {
  // "1" male, "2" female, "0" for anything else.
  static std::string genderCode(uint64_t gender);
  // The code for a shown gender label ("男", "女", anything else).
  static std::string genderCodeForLabel(const std::string& label);
  // "男", "女", "未填写" (0), or none for a value with no text.
  static std::optional<std::string> genderText(uint64_t gender);
};

}  // namespace qf::accountkit::ui
