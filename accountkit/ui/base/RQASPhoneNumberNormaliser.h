#pragma once

#include <memory>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"

namespace qf::accountkit::ui {

// The account as the service expects it for the chosen country or area.
// With C the country's code ("0086") and P its plus form ("+86"): an address
// (any "@"), no country or a country without a code leave the text as it is;
// in "CN" a leading C, else a leading P, is removed; elsewhere a text that
// starts with C stays, one that starts with P has every P replaced by C, and
// any other gets C in front. `trimFirst` takes spaces and tabs off both ends
// before anything else (the password login does, the code flow does not).
std::string RQAS_normalisedAccount(const std::string& text, const std::shared_ptr<RQASCountryCodeModel>& country,
                                   bool trimFirst);

// "0086" shows as "+86"; a code without the leading "00" shows as it is.
std::string RQAS_displayedCountryCode(const std::string& code);

// Whether the account field holds something that reads as a number: digits
// only (at least one), or "+" followed by nothing or digits only.
bool RQAS_readsAsPhoneNumber(const std::string& text);

}  // namespace qf::accountkit::ui
