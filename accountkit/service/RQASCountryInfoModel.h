#pragma once

#include <string>

namespace qf::accountkit {

// The current country of the kit region and its account-service address.
struct RQASCountryInfoModel {
  std::string countryId;
  std::string countryName;
  std::string countryCode;
  std::string sso_url;
};

}  // namespace qf::accountkit
