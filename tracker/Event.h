#pragma once

#include <cstdint>
#include <string>

#include "tracker/PropRules.h"
#include "tracker/Version.h"

namespace qf::tracker {

// One thing that happened in an app or on one of its widgets.
struct Event {
  int64_t timestamp = 0;
  std::string appId;
  Version appVer;
  std::string widgetId;
  std::string id;
  std::string pushId;
  int32_t result = -1;
  std::string appRunId;
  PropMap props;

  // Stamped with the kit's current time.
  Event();

  void setOperationMethod(int32_t method);
  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwitEnum(int32_t keyIndex, const std::string& value);
};

}  // namespace qf::tracker
