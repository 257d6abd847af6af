/*
 * Stamps an event on creation and fills its property map through the PropRules helpers.
 */
#include "tracker/Event.h"

#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

Event::Event() : timestamp(getCurrentTimeMs()) {}

// Methods 1 to 4 give "click" to "double_click"; other numbers give an empty string.
void Event::setOperationMethod(int32_t method) { props::putIfAbsent(props, "op", tables::operationMethod(method)); }

void Event::addPropwithStr(const std::string& key, const std::string& value) { props::putFree(props, key, value); }

void Event::addPropwitEnum(int32_t keyIndex, const std::string& value) { props::putTable(props, keyIndex, value); }

}  // namespace qf::tracker
