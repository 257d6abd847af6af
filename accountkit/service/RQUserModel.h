#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::accountkit {

// The account service's profile of one account. Handed around by shared
// reference; the user manager owns the current one.
class RQUserModel {
 public:
  RQUserModel() = default;
  // From the user record (`bean`) of an answer, through the tolerant getters.
  static RQUserModel initWithDictionary(const nlohmann::json& record);

  // The archive kept for the current session: one JSON object with each
  // field under its own name (`picture` is not kept).
  nlohmann::json encode() const;
  // None when the value is not an object of that shape.
  static std::optional<RQUserModel> decode(const nlohmann::json& archive, std::string* whyNot = nullptr);

  // Splits `picture` into the four avatar addresses.
  void setPicture(const std::string& picture);

  bool isThirdParty() const { return userConnect.has_value(); }
  bool canEditPassword() const;

  std::string uid;
  std::string username;
  uint64_t gender = 0;
  std::string address;
  std::optional<double> birthday;  // seconds since the epoch
  std::string city;
  std::string education;
  std::string email;
  std::string income;
  std::string industry;
  bool isIdentify = false;
  std::string job;
  std::string mobile;
  std::string msn;
  std::string name;
  std::string nickname;
  std::optional<std::string> picture;
  std::optional<std::string> avatar300, avatar200, avatar70, avatar50;
  std::string postCode;
  std::string province;
  std::string qq;
  std::optional<std::string> ssoToken;
  std::optional<std::string> tvToken;
  std::optional<nlohmann::json> userConnect;
};

}  // namespace qf::accountkit
