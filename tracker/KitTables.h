#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf::tracker {

// Integer arguments of the kit and the wire names they stand for. The values
// are public and fixed; anything outside a table yields "".
namespace tables {

std::string regionCode(int32_t value);
std::string playMode(int32_t value);
std::string networkModel(int32_t value);
std::string playType(int32_t value);
std::string userType(int32_t value);
std::string startType(int32_t value);
std::string operationMethod(int32_t value);
std::string bufferCause(int32_t value);
std::string eventResult(int32_t value);
std::string osType(int32_t value);
std::string propertyKey(int32_t value);
std::string appStore(int32_t value);
std::string eventName(int32_t value);
std::string bitStream(int32_t value);
std::string failCause(int32_t value);
std::string appName(int32_t value);
std::string systemApp(int32_t value);

// Exact, case-sensitive membership; "" is in no list.
bool isReservedKey(std::string_view name);
bool isAppName(std::string_view name);
bool isSystemApp(std::string_view name);

}  // namespace tables

}  // namespace qf::tracker
