/*
 * Routes property writes by how the key arrived: operator[] lets a later free-text value win,
 * while emplace keeps the earlier one, so call order decides which value survives.
 */
#include "tracker/PropRules.h"

#include "tracker/KitTables.h"

namespace qf::tracker::props {

std::string markReserved(const std::string& key) { return tables::isReservedKey(key) ? "ERR:" + key : key; }

void putFree(PropMap& map, const std::string& key, const std::string& value) { map[markReserved(key)] = value; }

void putTable(PropMap& map, int32_t keyIndex, const std::string& value) {
  map.emplace(tables::propertyKey(keyIndex), value);
}

void putIfAbsent(PropMap& map, const std::string& key, const std::string& value) { map.emplace(key, value); }

}  // namespace qf::tracker::props
