#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Tolerant readers of answer dictionaries and the kit's string tests. A
// "dictionary" that is not a JSON object reads like an empty one.
namespace qf::accountkit {

std::string RQAS_safeStringForKey(const nlohmann::json& dict, std::string_view key);
int64_t RQAS_safeIntegerForKey(const nlohmann::json& dict, std::string_view key);
bool RQAS_safeBoolForKey(const nlohmann::json& dict, std::string_view key);
// Seconds since 1970-01-01 UTC. None for a missing key or JSON null; else as
// RQAS_safeDateForKeyWithFormat with "yyyy-MM-dd".
std::optional<double> RQAS_safeDateForKey(const nlohmann::json& dict, std::string_view key);
// A number is seconds since the epoch; a string is parsed with the pattern
// (only "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" are known) in the device's time
// zone; anything else gives 0 (1970-01-01 00:00:00 UTC).
double RQAS_safeDateForKeyWithFormat(const nlohmann::json& dict, std::string_view key, std::string_view format);
// A civil date text read in the device's time zone (the patterns above);
// none when it does not match.
std::optional<double> RQAS_dateFromString(std::string_view text, std::string_view format);
// "yyyy-MM-dd" of the moment in the device's time zone; "" for a moment that
// is not finite or that the calendar cannot hold.
std::string RQAS_dayStringFromDate(double secondsSinceEpoch);
// The element at index, or nullptr when out of range or not an array.
const nlohmann::json* RQAS_safeObjectAtIndex(const nlohmann::json& array, std::size_t index);

// Integer and truth readings of a text as the platform's string type gives
// them: leading white space, optional sign, then digits.
int64_t RQAS_integerValueOfText(std::string_view text);
bool RQAS_boolValueOfText(std::string_view text);
// Truth of a JSON value: numbers other than 0 (true included) and texts as
// above; anything else is false.
bool RQAS_truthValue(const nlohmann::json& value);
// A number as its decimal text, a string unchanged, anything else "".
std::string RQAS_textValue(const nlohmann::json& value);

bool RQAS_isBlankString(const nlohmann::json& value);
bool RQAS_isBlankString(const std::string& value);
bool RQAS_isBlankString(const char* value);
bool RQAS_isBlankString(const std::optional<std::string>& value);

std::string RQAS_stringByTrimmingSpace(std::string_view text);
bool RQAS_isCharacterOrNumber(std::string_view text);
std::string RQAS_filterCharacterAndNumber(std::string_view text);
bool RQAS_isNumber(std::string_view text);

}  // namespace qf::accountkit
