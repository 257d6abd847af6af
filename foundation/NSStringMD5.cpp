#include "foundation/NSStringMD5.h"

#include <unicode/unistr.h>

#include "platform/crypto/Crypto.h"

namespace qf::foundation {

bool isFront(std::string_view text, std::string_view other) {
  const auto left = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const auto right = icu::UnicodeString::fromUTF8(icu::StringPiece(other.data(), static_cast<int32_t>(other.size())));
  // UnicodeString orders by code unit, which is what the key sorting relies on.
  return left.compare(right) > 0;
}

std::string md532BitUpper(std::string_view text) {
  return platform::crypto::md5Hex(text.substr(0, text.find('\0')), true);
}

std::string md532BitLower(std::string_view text) {
  return platform::crypto::md5Hex(text.substr(0, text.find('\0')), false);
}

}  // namespace qf::foundation
