#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::platform {

// Typed key-value settings of the app, kept in one JSON file of the sandbox
// (Library/Preferences/defaults.json) and written atomically on every change
// (or once, when a WriteHold ends), so nothing set is lost when the process
// ends. A value read with the wrong type reads as absent; absent is never the
// same as false or 0. Safe to use from any thread.
class UserDefaults {
 public:
  enum class Type { String, Integer, Double, Bool, Date, Data, Array, Dictionary };

  static UserDefaults& standard();
  // Drops the shared instance; the next standard() reads the file again.
  static void resetStandard();
  static std::filesystem::path defaultPath();

  // Reads `file` (a missing file is an empty store). An empty path keeps the
  // values in memory only.
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<std::string> stringForKey(std::string_view key) const;
  std::optional<int64_t> integerForKey(std::string_view key) const;
  // Integers read as doubles too.
  std::optional<double> doubleForKey(std::string_view key) const;
  std::optional<bool> boolForKey(std::string_view key) const;
  // Seconds since the epoch.
  std::optional<double> dateForKey(std::string_view key) const;
  std::optional<std::vector<uint8_t>> dataForKey(std::string_view key) const;
  std::optional<nlohmann::json> arrayForKey(std::string_view key) const;
  std::optional<nlohmann::json> dictionaryForKey(std::string_view key) const;
  std::optional<Type> typeForKey(std::string_view key) const;

  void setString(std::string_view key, std::string value);
  void setInteger(std::string_view key, int64_t value);
  void setDouble(std::string_view key, double value);
  void setBool(std::string_view key, bool value);
  void setDate(std::string_view key, double epochSeconds);
  void setData(std::string_view key, std::vector<uint8_t> value);
  // Refused (with a report) unless the value is an array / an object.
  void setArray(std::string_view key, nlohmann::json value);
  void setDictionary(std::string_view key, nlohmann::json value);
  void removeObjectForKey(std::string_view key);

  // Stored or registered.
  bool hasKey(std::string_view key) const;
  // Fallback values that are read when nothing is stored under a key; they
  // are never written to the file. Type follows the JSON value (string,
  // integer, double, bool, array, object).
  void registerDefaults(const nlohmann::json& defaults);

  // Values are written on every change (or when the last hold ends); this
  // retries a write that failed, outside a hold, and reports whether the
  // last write succeeded.
  bool synchronize();

  // While a hold lives, changes stay in memory and the file is written once
  // when the last hold ends, so many keys set together (the app's launch)
  // cost one write instead of one each. Holds nest.
  class WriteHold {
   public:
    explicit WriteHold(UserDefaults& defaults);
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

   private:
    UserDefaults& defaults_;
  };

  // Stops writing to the file (the instance of a previous "process" after a
  // simulated restart).
  void detach();

 private:
  struct Value {
    Type type;
    nlohmann::json value;
  };
  std::optional<Value> lookupLocked(std::string_view key) const;
  void setLocked(std::string_view key, Type type, nlohmann::json value);
  void load();
  // Writes now, or marks the file stale while a hold lives.
  bool persistLocked();
  bool writeLocked();

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, Value, std::less<>> registered_;
  bool attached_ = true;
  bool lastWriteOk_ = true;
  int holds_ = 0;
  bool stale_ = false;
};

}  // namespace qf::platform
