#pragma once

#include <memory>
#include <string>
#include <vector>

#include "accountkit/service/RQASCountryCodeModel.h"

namespace qf::accountkit {

// One continent of the chooser (the field name keeps the service's spelling).
struct RQASContinentCountryCodeModel {
  std::string continetName;
  std::vector<std::shared_ptr<RQASCountryCodeModel>> countries;
};

}  // namespace qf::accountkit
