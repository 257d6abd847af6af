#pragma once

#include <map>
#include <optional>
#include <string>

namespace qf::accountkit {

inline constexpr const char* kRQASAttrService = "svce";
inline constexpr const char* kRQASAttrAccount = "acct";
inline constexpr const char* kRQASAttrLabel = "labl";
inline constexpr const char* kRQASAttrDescription = "desc";
inline constexpr const char* kRQASValueData = "v_Data";

// One store item addressed by its generic attribute (the identifier) and an
// optional access group.
class RQASKeychainItemWrapper {
 public:
  RQASKeychainItemWrapper(std::string identifier, std::optional<std::string> accessGroup);

  // Entries are byte strings: the attributes above and the value data.
  std::optional<std::string> objectForKey(const std::string& key) const;
  // Writes at once when the value changes; a missing value is ignored.
  void setObject(const std::optional<std::string>& value, const std::string& key);
  void resetKeychainItem();
  bool writeToKeychain();

 private:
  bool lookUp(std::map<std::string, std::string>* found, std::string* group) const;

  std::string identifier_;
  std::optional<std::string> accessGroup_;
  std::optional<std::map<std::string, std::string>> keychainItemData_;
};

}  // namespace qf::accountkit
