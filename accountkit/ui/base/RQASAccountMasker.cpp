/*
 * Both functions convert the UTF-8 input to UTF-16, so that lengths and cuts count code units, and
 * turn the kept pieces back.
 */
#include "accountkit/ui/base/RQASAccountMasker.h"

#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {

std::optional<std::string> RQAS_maskedAccount(const std::string& mobile, const std::string& email) {
  namespace u = uikit::utf16;
  std::u16string m = u::toUtf16(mobile);
  // Seven is the least length that hides anything, since six characters stay: "13812345678"
  // becomes "138*****678".
  if (m.size() >= 7) return u::toUtf8(m.substr(0, 3)) + "*****" + u::toUtf8(m.substr(m.size() - 3));
  std::u16string e = u::toUtf16(email);
  size_t at = e.find(u'@');
  if (at == std::u16string::npos || at < 5) return std::nullopt;
  return u::toUtf8(e.substr(0, 2)) + std::string(at - 4, '*') + u::toUtf8(e.substr(at - 2));
}

std::string RQAS_maskedDestination(const std::string& destination) {
  namespace u = uikit::utf16;
  std::u16string d = u::toUtf16(destination);
  size_t at = d.find(u'@');
  if (at == std::u16string::npos) {
    if (d.size() < 8) return destination;
    return u::toUtf8(d.substr(0, 3)) + "****" + u::toUtf8(d.substr(d.size() - 4));
  }
  if (at < 5) return destination;
  return u::toUtf8(d.substr(0, 2)) + std::string(at - 4, '*') + u::toUtf8(d.substr(at - 2));
}

}  // namespace qf::accountkit::ui
