#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qf::tracker {

using PropMap = std::map<std::string, std::string>;

// The property rules every record shares: a free-text key on the reserved
// list is marked with "ERR:" and replaces; a table key is entered only while
// absent.
namespace props {

std::string markReserved(const std::string& key);
void putFree(PropMap& map, const std::string& key, const std::string& value);
void putTable(PropMap& map, int32_t keyIndex, const std::string& value);
void putIfAbsent(PropMap& map, const std::string& key, const std::string& value);

}  // namespace props
}  // namespace qf::tracker
