#pragma once

#include <optional>
#include <string>

namespace qf::accountkit::ui {

// The account as the fingerprint offers show it. A mobile number of 7 or
// more characters keeps its first and last 3 around "*****"; otherwise an
// e-mail whose "@" stands at index 5 or later keeps the first and last 2
// characters before it, each one between becoming "*". None when neither
// applies. Characters are counted in UTF-16 units.
std::optional<std::string> RQAS_maskedAccount(const std::string& mobile, const std::string& email);

// Where an SMS or e-mail code went, as the code step shows it. A number (no
// "@") of 8 or more characters keeps its first 3 and last 4 around "****";
// an address whose part before the first "@" has 5 or more characters keeps
// the first and last 2 of that part, each one between becoming "*". Shorter
// ones are shown as they are. Characters are counted in UTF-16 units.
std::string RQAS_maskedDestination(const std::string& destination);

}  // namespace qf::accountkit::ui
