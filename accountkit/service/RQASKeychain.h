#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASLiteUserInKeychain.h"

namespace qf::accountkit {

inline constexpr const char* kRQASAccessibleAfterFirstUnlock = "kSecAttrAccessibleAfterFirstUnlock";

struct RQASKeychainError {
  int32_t status = 0;
  std::string description;
};

// What a stored item reads as: a record (JSON object), the token part of a
// legacy "token,tag" text, or another JSON value as parsed.
struct RQASKeychainObject {
  std::optional<RQASLiteUserInKeychain> record;
  std::optional<std::string> text;
  std::optional<nlohmann::json> other;
};

// Generic-password items over the secure item store. The access group and
// accessibility are process-wide and every caller sets what it needs right
// before its call.
class RQASKeychain {
 public:
  using Bytes = std::vector<uint8_t>;

  static std::optional<Bytes> passwordDataForService(const std::string& service, const std::string& account,
                                                     RQASKeychainError* error = nullptr);
  static std::optional<std::string> passwordForService(const std::string& service, const std::string& account,
                                                       RQASKeychainError* error = nullptr);
  static std::optional<RQASKeychainObject> passwordObjectForService(const std::string& service, const std::string& account,
                                                                    RQASKeychainError* error = nullptr);
  static bool setPassword(const std::string& password, const std::string& service, const std::string& account,
                          RQASKeychainError* error = nullptr);
  static bool setPasswordData(const Bytes& data, const std::string& service, const std::string& account,
                              RQASKeychainError* error = nullptr);
  static bool deletePasswordForService(const std::string& service, const std::string& account,
                                       RQASKeychainError* error = nullptr);
  // Attribute dictionaries ("acct", "svce", "agrp", "pdmn", "labl", "gena") of
  // every item of the service in the store's order, in any group; narrowed to
  // the accessibility class once one is set.
  static std::vector<nlohmann::json> accountsForService(const std::string& service, RQASKeychainError* error = nullptr);
  static std::vector<nlohmann::json> allAccounts(RQASKeychainError* error = nullptr);

  static std::optional<std::string> accessGroup();
  static void setAccessGroup(std::optional<std::string> group);
  static std::optional<std::string> accessibilityType();
  static void setAccessibilityType(std::optional<std::string> type);
};

}  // namespace qf::accountkit
