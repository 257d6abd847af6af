#include "accountkit/service/RQASLiteUserInKeychain.h"

#include "accountkit/service/RQUserModel.h"

namespace qf::accountkit {
namespace {

struct FieldRef {
  const char* key;
  std::string RQASLiteUserInKeychain::*field;
};

constexpr FieldRef kFields[] = {
    {"uid", &RQASLiteUserInKeychain::uid},       {"userName", &RQASLiteUserInKeychain::userName},
    {"nickName", &RQASLiteUserInKeychain::nickName}, {"mobile", &RQASLiteUserInKeychain::mobile},
    {"email", &RQASLiteUserInKeychain::email},   {"token", &RQASLiteUserInKeychain::token},
    {"touchIdTag", &RQASLiteUserInKeychain::touchIdTag},
};

}  // namespace

RQASLiteUserInKeychain RQASLiteUserInKeychain::initWithRQUserModel(const RQUserModel& user) {
  RQASLiteUserInKeychain r;
  r.uid = user.uid;
  r.token = user.ssoToken.value_or("");
  r.mobile = user.mobile;
  r.userName = user.username;
  r.nickName = user.nickname;
  r.email = user.email;
  return r;
}

RQASLiteUserInKeychain RQASLiteUserInKeychain::initWithDictionary(const nlohmann::json& dict) {
  RQASLiteUserInKeychain r;
  if (!dict.is_object()) return r;
  for (const auto& f : kFields) {
    auto it = dict.find(f.key);
    if (it != dict.end() && it->is_string()) r.*(f.field) = it->get<std::string>();
  }
  return r;
}

nlohmann::json RQASLiteUserInKeychain::returnDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& f : kFields) {
    const std::string& v = this->*(f.field);
    out[f.key] = v.empty() ? nlohmann::json(nullptr) : nlohmann::json(v);
  }
  return out;
}

}  // namespace qf::accountkit
