/*
 * Keeps typed settings in two in-memory maps, stored values and registered fallbacks, and mirrors
 * the stored ones to a JSON file. Construction loads the file, setting aside what it cannot use.
 * After that a read looks in the stored map first and then in the fallbacks, while a change
 * updates the stored map and passes through persistLocked to writeLocked, which rewrites the whole
 * file. One mutex per instance guards maps, flags and file writes, and helpers ending in Locked
 * expect it to be held already. A write failure does not reach the setter's caller; it is
 * remembered for synchronize.
 */
#include "platform/runtime/UserDefaults.h"

#include <cmath>
#include <memory>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"

namespace qf::platform {

namespace {

// Written into the file and demanded again by load, so changing it makes existing files count as
// corrupt.
constexpr const char* kFormat = "qorfinity-defaults";
constexpr int kVersion = 1;

// Guards both pointers below. It is taken before an instance's own mutex_ (resetStandard calls
// detach), so code holding mutex_ must not call standard() or resetStandard().
std::mutex g_standardMutex;
std::unique_ptr<UserDefaults> g_standard;
// Grows by one with each reset of a live instance and is not emptied here; that ownership is what
// keeps old references valid.
std::vector<std::unique_ptr<UserDefaults>> g_retiredDefaults;

// These names are the type tags in the file. Renaming one makes load drop the entries already
// saved under the old name.
const char* typeName(UserDefaults::Type type) {
  switch (type) {
    case UserDefaults::Type::String: return "string";
    case UserDefaults::Type::Integer: return "integer";
    case UserDefaults::Type::Double: return "double";
    case UserDefaults::Type::Bool: return "bool";
    case UserDefaults::Type::Date: return "date";
    case UserDefaults::Type::Data: return "data";
    case UserDefaults::Type::Array: return "array";
    case UserDefaults::Type::Dictionary: return "dictionary";
  }
  return "";
}

// Inverts typeName by trying each type in turn. A new type must join this list too, or its saved
// entries are dropped as malformed at the next load.
std::optional<UserDefaults::Type> typeFromName(const std::string& name) {
  using T = UserDefaults::Type;
  for (T type : {T::String, T::Integer, T::Double, T::Bool, T::Date, T::Data, T::Array, T::Dictionary}) {
    if (name == typeName(type)) return type;
  }
  return std::nullopt;
}

// Checks a loaded value against its tag, so that the getters can convert by tag alone without an
// exception from the JSON library. Double and Date also take whole numbers, so 5 is accepted as
// well as 5.0.
bool valueFits(UserDefaults::Type type, const nlohmann::json& value) {
  using T = UserDefaults::Type;
  switch (type) {
    case T::String: return value.is_string();
    case T::Integer: return value.is_number_integer();
    case T::Double:
    case T::Date: return value.is_number();
    case T::Bool: return value.is_boolean();
    case T::Data: return value.is_string() && crypto::base64Decode(value.get<std::string>()).has_value();
    case T::Array: return value.is_array();
    case T::Dictionary: return value.is_object();
  }
  return false;
}

// Registered defaults carry no type tag; their JSON kind says it.
std::optional<UserDefaults::Type> typeOfPlainJson(const nlohmann::json& value) {
  using T = UserDefaults::Type;
  if (value.is_string()) return T::String;
  if (value.is_boolean()) return T::Bool;
  // Must come before is_number, which is true for integers as well: 3 becomes Integer, 3.0 becomes
  // Double. Date and Data never result, so dateForKey and dataForKey cannot see a registered
  // default.
  if (value.is_number_integer()) return T::Integer;
  if (value.is_number()) return T::Double;
  if (value.is_array()) return T::Array;
  if (value.is_object()) return T::Dictionary;
  return std::nullopt;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(g_standardMutex);
  // Built, and its file loaded, under the lock, so two threads asking first at once share one
  // instance.
  if (!g_standard) g_standard = std::make_unique<UserDefaults>(defaultPath());
  return *g_standard;
}

void UserDefaults::resetStandard() {
  std::lock_guard lock(g_standardMutex);
  if (!g_standard) return;
  // Code of the previous "process" may still hold a reference; it stays
  // valid but no longer writes the file the new instance reads.
  g_standard->detach();
  g_retiredDefaults.push_back(std::move(g_standard));
}

std::filesystem::path UserDefaults::defaultPath() { return Sandbox::shared().preferences() / "defaults.json"; }

// Loads without taking mutex_, since no other thread can know the object yet.
UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  if (!file_.empty()) load();
}

void UserDefaults::load() {
  AtomicFile::removeLeftovers(file_);
  std::string readError;
  auto text = AtomicFile::read(file_, &readError);
  if (!text) {
    // No text and no error message means the file is missing, which is normal on a first start; a
    // message means it exists but could not be read.
    if (readError.empty()) {
      Runtime::report(Runtime::Severity::Info, "no user defaults file at " + file_.string() + "; starting empty");
      return;
    }
    auto aside = AtomicFile::moveAside(file_);
    if (!aside) attached_ = false;  // never overwrite what could not be read
    Runtime::report(Runtime::Severity::Error,
                    "user defaults: " + readError + "; starting empty" +
                        (aside ? ", the file is kept as " + aside->string() : ", changes will not be saved"));
    return;
  }
  std::string parseError;
  auto parsed = BoundedJson::parse(*text, {AtomicFile::kMaxStateFileBytes, false}, &parseError);
  // Text that did not parse becomes a null document, which fails the object test below and so
  // shares the handling of a wrongly shaped file.
  nlohmann::json document = parsed ? std::move(*parsed) : nlohmann::json();
  // value() would throw on a field of the wrong type, so each is checked first.
  auto field = [&](const char* name) -> const nlohmann::json* {
    auto it = document.find(name);
    return it == document.end() ? nullptr : &*it;
  };
  // The order matters: each pointer is tested before it is dereferenced.
  bool wellFormed = document.is_object() && field("format") && *field("format") == kFormat && field("values") &&
                    field("values")->is_object();
  // A missing version is accepted, and so is 1 or lower. A 2, or the text "1", rejects the file,
  // so a newer layout is moved aside and not overwritten in the older form.
  if (wellFormed && field("version") &&
      (!field("version")->is_number_integer() || field("version")->get<int64_t>() > kVersion)) {
    wellFormed = false;
  }
  if (!wellFormed) {
    auto aside = AtomicFile::moveAside(file_);
    if (!aside) attached_ = false;
    Runtime::report(Runtime::Severity::Error,
                    "user defaults file " + file_.string() + " is corrupt" +
                        (parseError.empty() ? "" : " (it " + parseError + ")") + "; starting empty" +
                        (aside ? ", the file is kept as " + aside->string() : ", changes will not be saved"));
    return;
  }
  std::vector<std::string> skipped;
  for (auto& [key, entry] : document["values"].items()) {
    std::optional<Type> type;
    if (entry.is_object() && entry.contains("type") && entry["type"].is_string()) {
      type = typeFromName(entry["type"].get<std::string>());
    }
    // One bad entry costs only itself. The presence of "value" is tested first because indexing a
    // missing key here would insert a null.
    if (!type || !entry.contains("value") || !valueFits(*type, entry["value"])) {
      skipped.push_back(key);
      continue;
    }
    values_[key] = Value{*type, entry["value"]};
  }
  if (!skipped.empty()) {
    // Once the original is kept aside the file is rewritten without the bad
    // entries, so the next start neither reports them nor copies it again.
    auto aside = AtomicFile::copyAside(file_);
    if (aside) persistLocked();
    std::string names;
    for (const auto& key : skipped) names += (names.empty() ? "\"" : ", \"") + printableText(key) + "\"";
    Runtime::report(Runtime::Severity::Warning,
                    "user defaults file " + file_.string() + " holds malformed entries that were dropped: " + names +
                        (aside ? "; the file as it was is kept as " + aside->string() : ""));
  }
}

// True under a hold means the write was put off, not that it succeeded.
bool UserDefaults::persistLocked() {
  if (holds_ > 0) {
    stale_ = true;
    return true;
  }
  return writeLocked();
}

bool UserDefaults::writeLocked() {
  // Cleared even if the write then fails; from there lastWriteOk_ carries the need to retry.
  stale_ = false;
  if (file_.empty() || !attached_) return true;
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    // The tag is needed because JSON cannot tell Date from Double or Data from String. An Integer
    // 3 under "n" is saved as "n": {"type": "integer", "value": 3}.
    values[key] = {{"type", typeName(value.type)}, {"value", value.value}};
  }
  nlohmann::json document = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
  // Written on every change, so it skips the flush to disk: a crash of the
  // process loses nothing, only a power loss could.
  auto error = AtomicFile::write(file_, document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), 0600,
                                 false);
  if (error) {
    // Reports only the first of a row of failures: fifty changes on a full disk give one message,
    // and a success arms it again.
    if (lastWriteOk_) Runtime::report(Runtime::Severity::Error, "user defaults not saved: " + *error);
    lastWriteOk_ = false;
    return false;
  }
  lastWriteOk_ = true;
  return true;
}

// Waits for a write under way, as writes run under the same mutex. Afterwards values can still be
// read and set, but in memory only, even when a hold ends.
void UserDefaults::detach() {
  std::lock_guard lock(mutex_);
  attached_ = false;
}

// A stored value hides the registered one whatever its type: with "5" stored as a String over a
// registered Integer 5, integerForKey finds nothing. Returns a copy.
std::optional<UserDefaults::Value> UserDefaults::lookupLocked(std::string_view key) const {
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  return std::nullopt;
}

void UserDefaults::setLocked(std::string_view key, Type type, nlohmann::json value) {
  // Replaces type and value together, so a key may change type from one set to the next.
  values_[std::string(key)] = Value{type, std::move(value)};
  persistLocked();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::String) return std::nullopt;
  return v->value.get<std::string>();
}

std::optional<int64_t> UserDefaults::integerForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Integer) return std::nullopt;
  return v->value.get<int64_t>();
}

std::optional<double> UserDefaults::doubleForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || (v->type != Type::Double && v->type != Type::Integer)) return std::nullopt;
  // Integers beyond 2^53 are rounded: 9007199254740993 reads as 9007199254740992.
  return v->value.get<double>();
}

std::optional<bool> UserDefaults::boolForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Bool) return std::nullopt;
  return v->value.get<bool>();
}

std::optional<double> UserDefaults::dateForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Date) return std::nullopt;
  return v->value.get<double>();
}

std::optional<std::vector<uint8_t>> UserDefaults::dataForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Data) return std::nullopt;
  return crypto::base64Decode(v->value.get<std::string>());
}

std::optional<nlohmann::json> UserDefaults::arrayForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Array) return std::nullopt;
  return v->value;
}

std::optional<nlohmann::json> UserDefaults::dictionaryForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v || v->type != Type::Dictionary) return std::nullopt;
  return v->value;
}

std::optional<UserDefaults::Type> UserDefaults::typeForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto v = lookupLocked(key);
  if (!v) return std::nullopt;
  return v->type;
}

void UserDefaults::setString(std::string_view key, std::string value) {
  std::lock_guard lock(mutex_);
  setLocked(key, Type::String, std::move(value));
}

void UserDefaults::setInteger(std::string_view key, int64_t value) {
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Integer, value);
}

void UserDefaults::setDouble(std::string_view key, double value) {
  // JSON has no NaN or infinity; the library would write null, which load would drop as malformed.
  // A refused call leaves the earlier value in place.
  if (!std::isfinite(value)) {
    Runtime::report(Runtime::Severity::Warning, "user defaults: non-finite number for \"" + std::string(key) + "\" refused");
    return;
  }
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Double, value);
}

void UserDefaults::setBool(std::string_view key, bool value) {
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Bool, value);
}

void UserDefaults::setDate(std::string_view key, double epochSeconds) {
  if (!std::isfinite(epochSeconds)) {
    Runtime::report(Runtime::Severity::Warning, "user defaults: invalid date for \"" + std::string(key) + "\" refused");
    return;
  }
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Date, epochSeconds);
}

void UserDefaults::setData(std::string_view key, std::vector<uint8_t> value) {
  std::lock_guard lock(mutex_);
  // JSON has no byte type, so the bytes are kept as base64 text: 1, 2, 3 becomes "AQID".
  setLocked(key, Type::Data, crypto::base64Encode(value));
}

void UserDefaults::setArray(std::string_view key, nlohmann::json value) {
  if (!value.is_array()) {
    Runtime::report(Runtime::Severity::Warning, "user defaults: \"" + std::string(key) + "\" set to a non-array; refused");
    return;
  }
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Array, std::move(value));
}

void UserDefaults::setDictionary(std::string_view key, nlohmann::json value) {
  if (!value.is_object()) {
    Runtime::report(Runtime::Severity::Warning,
                    "user defaults: \"" + std::string(key) + "\" set to a non-dictionary; refused");
    return;
  }
  std::lock_guard lock(mutex_);
  setLocked(key, Type::Dictionary, std::move(value));
}

// Removes the stored value only, so a registered default shows through again and hasKey may stay
// true.
void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  persistLocked();
}

bool UserDefaults::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return lookupLocked(key).has_value();
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults) {
  if (!defaults.is_object()) return;
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults.items()) {
    // Calls add up: a repeated key takes the newer default, others stay, and a null is skipped.
    if (auto type = typeOfPlainJson(value)) registered_[key] = Value{*type, value};
  }
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // Under a hold the write is left to its end, which comes before the
  // launch (or whatever holds it) returns.
  if (holds_ == 0 && !lastWriteOk_) return writeLocked();
  // Changes still kept back by a hold do not show in this answer.
  return (attached_ || file_.empty()) && lastWriteOk_;
}

// The mutex is held just for the count, so any thread can go on setting values, and those writes
// wait too. The defaults must outlive the hold.
UserDefaults::WriteHold::WriteHold(UserDefaults& defaults) : defaults_(defaults) {
  std::lock_guard lock(defaults_.mutex_);
  ++defaults_.holds_;
}

UserDefaults::WriteHold::~WriteHold() {
  std::lock_guard lock(defaults_.mutex_);
  // With two nested holds and ten changes, the inner end takes the count from 2 to 1 and writes
  // nothing; the outer reaches 0 and writes once. Without changes there is no write.
  if (--defaults_.holds_ == 0 && defaults_.stale_) defaults_.writeLocked();
}

}  // namespace qf::platform
