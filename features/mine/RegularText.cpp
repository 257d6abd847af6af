/*
 * Looks up texts in the main bundle's string table, fills their placeholders and formats amounts.
 * `format` gets its pattern through `localized`, so callers pass a key and not the pattern.
 */
#include "features/mine/RegularText.h"

#include "network/NSStringCommon.h"
#include "platform/runtime/Bundle.h"

namespace qf::mine::regular_text {

std::string localized(std::string_view key) { return platform::Bundle::main().localizedString(key); }

std::string format(std::string_view key, const std::vector<std::string>& arguments) {
  const std::string pattern = localized(key);
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '@') {
        // Scans once: "%@/%@%%" with "3" and "5" gives "3/5%". A placeholder without an argument
        // left adds nothing, and surplus arguments are ignored. Inserted text is not scanned
        // again, so a "%@" inside an argument stays as it is.
        if (next < arguments.size()) out += arguments[next++];
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    // Also reached by a "%" at the very end or before another character, which is copied as it
    // stands.
    out += pattern[i];
  }
  return out;
}

std::string money(const std::optional<int64_t>& fen, const std::string& absent) {
  if (!fen) return absent;
  return network::moneyFormatPointChange(std::to_string(*fen));
}

}  // namespace qf::mine::regular_text
