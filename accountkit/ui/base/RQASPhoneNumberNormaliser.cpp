/*
 * Matches account text against a country code by prefix alone: the code and its plus form are
 * compared with the start of the text, without checking length or digits in the rest.
 */
#include "accountkit/ui/base/RQASPhoneNumberNormaliser.h"

#include "accountkit/service/RQASExtension.h"

namespace qf::accountkit::ui {

std::string RQAS_normalisedAccount(const std::string& text, const std::shared_ptr<RQASCountryCodeModel>& country,
                                   bool trimFirst) {
  std::string account = trimFirst ? RQAS_stringByTrimmingSpace(text) : text;
  if (account.find('@') != std::string::npos) return account;
  if (!country || country->code.empty()) return account;
  const std::string& code = country->code;
  // Codes are written with two leading characters ("00") that "+" replaces.
  std::string plus = "+" + (code.size() > 2 ? code.substr(2) : std::string());
  auto startsWith = [&account](const std::string& prefix) { return account.rfind(prefix, 0) == 0; };
  if (country->countryId == "CN") {
    // With code "0086", both "008613800" and "+8613800" give "13800"; one prefix is removed, and a
    // repeated one would stay.
    if (startsWith(code)) return account.substr(code.size());
    if (startsWith(plus)) return account.substr(plus.size());
    return account;
  }
  if (startsWith(code)) return account;
  if (startsWith(plus)) {
    std::string out;
    // With code "00852", "+852612" becomes "00852612"; the scan runs on to the end, so a later
    // "+852" changes too.
    for (size_t i = 0; i < account.size();) {
      if (account.compare(i, plus.size(), plus) == 0) {
        out += code;
        i += plus.size();
      } else {
        out += account[i++];
      }
    }
    return out;
  }
  return code + account;
}

std::string RQAS_displayedCountryCode(const std::string& code) {
  if (code.rfind("00", 0) == 0) return "+" + code.substr(2);
  return code;
}

bool RQAS_readsAsPhoneNumber(const std::string& text) {
  // Needs its own test because substr(1) would leave an empty text, which does not count as a
  // number.
  if (text == "+") return true;
  if (!text.empty() && text[0] == '+') return RQAS_isNumber(text.substr(1));
  return RQAS_isNumber(text);
}

}  // namespace qf::accountkit::ui
