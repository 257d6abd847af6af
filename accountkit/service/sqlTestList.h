#pragma once

#include <cstdint>
#include <string>

namespace qf::accountkit {

// One row of the city database's test table.
struct sqlTestList {
  int32_t sqlID = 0;
  std::string sqlText;
};

}  // namespace qf::accountkit
