#pragma once

#include <cstdint>
#include <string>

namespace qf::tracker {

// The reporting app's version: three numbers (-1 when unset), a build tag and
// a free version text.
struct Version {
  int32_t major = -1;
  int32_t minor = -1;
  int32_t patch = -1;
  std::string build;
  std::string version;

  void setVersion(int32_t majorValue, int32_t minorValue, int32_t patchValue);
  void setVersion(int32_t majorValue, int32_t minorValue, int32_t patchValue, const std::string& buildText);
  // Keeps the text as it is; the numbers and the build are reset.
  void setVersion(const std::string& text);

  std::string toString() const;
  bool hasRequiredFields() const;
  // The text form when the version is valid, "" otherwise.
  std::string validText() const;
};

}  // namespace qf::tracker
