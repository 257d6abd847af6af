#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qf::accountkit {

class RQUserModel;

// The light account record kept in the shared keychain history. An empty
// field is "absent" and written as JSON null.
class RQASLiteUserInKeychain {
 public:
  RQASLiteUserInKeychain() = default;
  static RQASLiteUserInKeychain initWithRQUserModel(const RQUserModel& user);
  // Fields from keys of the same name; other keys are ignored, null and
  // values of other types leave a field empty.
  static RQASLiteUserInKeychain initWithDictionary(const nlohmann::json& dict);
  nlohmann::json returnDictionary() const;

  bool operator==(const RQASLiteUserInKeychain&) const = default;

  std::string uid;
  std::string userName;
  std::string nickName;
  std::string mobile;
  std::string email;
  std::string token;
  std::string touchIdTag;
};

}  // namespace qf::accountkit
