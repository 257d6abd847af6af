#pragma once

#include <string>
#include <string_view>

namespace qf::foundation {

// Whether `text` sorts strictly after `other`, comparing UTF-16 code units
// (not code points), a longer text after its own prefix.
bool isFront(std::string_view text, std::string_view other);

// MD5 of the UTF-8 bytes up to the first NUL; the empty text gives the digest of no bytes.
std::string md532BitUpper(std::string_view text);
std::string md532BitLower(std::string_view text);

}  // namespace qf::foundation
