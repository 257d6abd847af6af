#pragma once

#include <cstdint>
#include <string>

#include "tracker/PropRules.h"
#include "tracker/Version.h"

namespace qf::tracker {

// One page or screen part of a reporting app.
struct Widget {
  int64_t timestamp = 0;
  std::string id;
  std::string appId;
  Version appVer;
  std::string appRunId;
  PropMap props;

  void addPropwithStr(const std::string& key, const std::string& value) { props::putFree(props, key, value); }
  void addPropwitEnum(int32_t keyIndex, const std::string& value) { props::putTable(props, keyIndex, value); }
};

}  // namespace qf::tracker
