#pragma once

#include <string>
#include <vector>

namespace qf::accountkit {

// One province of the city chooser.
struct RQASRegionModel {
  std::string province;
  std::vector<std::string> cities;
};

}  // namespace qf::accountkit
