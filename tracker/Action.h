#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qf::tracker {

// One named, timestamped step with a description and properties.
struct Action {
  int64_t timestamp = 0;
  std::string action;
  std::string des;
  std::map<std::string, std::string> props;

  Action() = default;
  // Stamped with the kit's current time.
  explicit Action(std::string name);

  void setDes(const std::string& text) { des = text; }
  // The first value of a key wins.
  void addProp(const std::string& key, const std::string& value) { props.emplace(key, value); }
};

}  // namespace qf::tracker
