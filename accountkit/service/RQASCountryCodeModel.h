#pragma once

#include <string>

namespace qf::accountkit {

// One row of the country chooser.
struct RQASCountryCodeModel {
  std::string countryName;
  std::string code;
  std::string countryFlag;
  std::string countryId;
  std::string sso_url;
};

}  // namespace qf::accountkit
