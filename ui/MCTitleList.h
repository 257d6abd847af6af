#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qf::ui {

// A variable list of button titles ends at its first empty entry.
inline std::vector<std::string> untilFirstEmpty(const std::vector<std::string>& titles) {
  return {titles.begin(), std::find(titles.begin(), titles.end(), std::string())};
}

}  // namespace qf::ui
