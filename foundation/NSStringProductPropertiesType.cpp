/*
 * Tests one character of a flag text at a position counted from the right; the named checks each
 * fix that position.
 */
#include "foundation/NSStringProductPropertiesType.h"

#include <unicode/unistr.h>

namespace qf::foundation {

bool getIndex(std::string_view text, int flag) {
  const auto units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (flag < 1 || units.length() < flag) return false;
  // For "0100" and flag 3 this reads index 4 - 3 = 1, a '1', so the flag is set.
  const char16_t c = units.charAt(units.length() - flag);
  return (c >= u'1' && c <= u'9') || c == u'Y' || c == u'y' || c == u'T' || c == u't';
}

bool isNewUser(std::string_view text) { return getIndex(text, 1); }
bool isStaff(std::string_view text) { return getIndex(text, 2); }
bool isTransfer(std::string_view text) { return getIndex(text, 6); }
bool isNewCurrent(std::string_view text) { return getIndex(text, 19); }

}  // namespace qf::foundation
