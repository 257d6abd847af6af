/*
 * Keeps a version either as three numbers plus a build tag or as one free text, and turns it into
 * the string that gets reported. Validity needs all three numbers or a free text; a build tag
 * alone is not enough.
 */
#include "tracker/Version.h"

namespace qf::tracker {

void Version::setVersion(int32_t majorValue, int32_t minorValue, int32_t patchValue) {
  major = majorValue;
  minor = minorValue;
  patch = patchValue;
}

void Version::setVersion(int32_t majorValue, int32_t minorValue, int32_t patchValue, const std::string& buildText) {
  setVersion(majorValue, minorValue, patchValue);
  build = buildText;
}

void Version::setVersion(const std::string& text) {
  major = minor = patch = -1;
  build.clear();
  version = text;
}

std::string Version::toString() const {
  std::string text;
  // Only the major number decides whether the numeric part is written.
  if (major >= 0) {
    text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  }
  // No separator is added: 1, 2, 3 with build "b7" gives "1.2.3b7".
  return text + build + version;
}

bool Version::hasRequiredFields() const {
  return (major >= 0 && minor >= 0 && patch >= 0) || !version.empty();
}

std::string Version::validText() const { return hasRequiredFields() ? toString() : std::string(); }

}  // namespace qf::tracker
