#pragma once

#include <memory>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"

namespace qf::accountkit::ui::test {

// A row of the kit's country list; its id is its name unless given.
inline std::shared_ptr<RQASCountryCodeModel> countryRow(const std::string& name, const std::string& code,
                                                        const std::string& id = "") {
  auto m = std::make_shared<RQASCountryCodeModel>();
  m->countryId = id.empty() ? name : id;
  m->countryName = name;
  m->code = code;
  return m;
}

}  // namespace qf::accountkit::ui::test
