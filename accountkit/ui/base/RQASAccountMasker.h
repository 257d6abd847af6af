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

}  // namespace qf::accountkit::ui
