/*
 * Builds the user model from a service record and converts it to and from the JSON archive. Both
 * directions walk one key table for the plain text fields and treat the others by hand. A service
 * record is read through the lenient helpers, whereas the archive is checked strictly and a field
 * of the wrong type rejects it as a whole.
 */
#include "accountkit/service/RQUserModel.h"

#include "accountkit/service/RQASExtension.h"

namespace qf::accountkit {
namespace {

// Every key here needs a branch in stringField, whose result is dereferenced unchecked; a key
// without one would write through a null pointer.
const char* const kStringKeys[] = {"uid",    "username", "address",  "city",      "education", "email",
                                   "income", "industry", "job",      "mobile",    "msn",       "name",
                                   "nickname", "postCode", "province", "qq"};

std::string* stringField(RQUserModel& u, std::string_view key) {
  if (key == "uid") return &u.uid;
  if (key == "username") return &u.username;
  if (key == "address") return &u.address;
  if (key == "city") return &u.city;
  if (key == "education") return &u.education;
  if (key == "email") return &u.email;
  if (key == "income") return &u.income;
  if (key == "industry") return &u.industry;
  if (key == "job") return &u.job;
  if (key == "mobile") return &u.mobile;
  if (key == "msn") return &u.msn;
  if (key == "name") return &u.name;
  if (key == "nickname") return &u.nickname;
  if (key == "postCode") return &u.postCode;
  if (key == "province") return &u.province;
  if (key == "qq") return &u.qq;
  return nullptr;
}

void putOptional(nlohmann::json& out, const char* key, const std::optional<std::string>& v) {
  if (v) out[key] = *v;
}

// False means the value has the wrong type. A missing or null value is fine and leaves the field
// as it was.
bool readOptional(const nlohmann::json& in, const char* key, std::optional<std::string>& v) {
  auto it = in.find(key);
  if (it == in.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  v = it->get<std::string>();
  return true;
}

}  // namespace

// The tokens are not read from the record, so a freshly parsed user has none until a caller
// supplies them.
RQUserModel RQUserModel::initWithDictionary(const nlohmann::json& record) {
  RQUserModel u;
  for (const char* key : kStringKeys) *stringField(u, key) = RQAS_safeStringForKey(record, key);
  u.gender = static_cast<uint64_t>(RQAS_safeIntegerForKey(record, "gender"));
  u.birthday = RQAS_safeDateForKey(record, "birthday");
  u.isIdentify = RQAS_safeBoolForKey(record, "isIdentify");
  u.setPicture(RQAS_safeStringForKey(record, "picture"));
  if (record.is_object()) {
    auto it = record.find("user_connect");
    if (it != record.end()) u.userConnect = *it;
  }
  return u;
}

// Splits the comma-separated addresses into the avatar fields, largest size first. "a,b" sets
// avatar300 to "a" and avatar200 to "b" and leaves the other two unset; an empty value sets
// avatar300 to an empty string, and a fifth part is ignored.
void RQUserModel::setPicture(const std::string& value) {
  picture = value;
  std::optional<std::string>* slots[] = {&avatar300, &avatar200, &avatar70, &avatar50};
  // Cleared first, so that a shorter list does not leave addresses from the previous picture
  // behind.
  for (auto* slot : slots) slot->reset();
  size_t start = 0;
  for (size_t i = 0; i < 4; ++i) {
    size_t comma = value.find(',', start);
    *slots[i] = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

bool RQUserModel::canEditPassword() const {
  if (!RQAS_isBlankString(mobile)) return true;
  return !RQAS_isBlankString(email);
}

// Writes the four avatar addresses but not `picture`. Unset optionals are left out, which decode
// accepts as missing fields.
nlohmann::json RQUserModel::encode() const {
  nlohmann::json out = nlohmann::json::object();
  // stringField takes a mutable user, hence the cast; the pointer is only read here.
  for (const char* key : kStringKeys) out[key] = *stringField(const_cast<RQUserModel&>(*this), key);
  out["gender"] = gender;
  if (birthday) out["birthday"] = *birthday;
  out["isIdentify"] = isIdentify;
  putOptional(out, "avatar50", avatar50);
  putOptional(out, "avatar70", avatar70);
  putOptional(out, "avatar200", avatar200);
  putOptional(out, "avatar300", avatar300);
  putOptional(out, "ssoToken", ssoToken);
  putOptional(out, "tvToken", tvToken);
  if (userConnect) out["userConnect"] = *userConnect;
  return out;
}

// Missing or null text fields keep their defaults, so an archive lacking newer fields still loads.
// On failure nothing is returned and the reason goes to `whyNot` if one was given.
std::optional<RQUserModel> RQUserModel::decode(const nlohmann::json& in, std::string* whyNot) {
  auto fail = [&](const std::string& why) -> std::optional<RQUserModel> {
    if (whyNot) *whyNot = why;
    return std::nullopt;
  };
  if (!in.is_object()) return fail("the archive is not an object");
  RQUserModel u;
  for (const char* key : kStringKeys) {
    auto it = in.find(key);
    if (it == in.end() || it->is_null()) continue;
    if (!it->is_string()) return fail(std::string("field ") + key + " is not text");
    *stringField(u, key) = it->get<std::string>();
  }
  if (auto it = in.find("gender"); it != in.end() && !it->is_null()) {
    // Accepts whole numbers from 0 up: 1 passes, while -1 and 1.0 are refused. Without the sign
    // test, a negative value would turn into a huge unsigned one.
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) return fail("field gender is not a number");
    u.gender = it->get<uint64_t>();
  }
  if (auto it = in.find("birthday"); it != in.end() && !it->is_null()) {
    if (!it->is_number()) return fail("field birthday is not a number");
    u.birthday = it->get<double>();
  }
  if (auto it = in.find("isIdentify"); it != in.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail("field isIdentify is not a boolean");
    u.isIdentify = it->get<bool>();
  }
  if (!readOptional(in, "avatar50", u.avatar50) || !readOptional(in, "avatar70", u.avatar70) ||
      !readOptional(in, "avatar200", u.avatar200) || !readOptional(in, "avatar300", u.avatar300) ||
      !readOptional(in, "ssoToken", u.ssoToken) || !readOptional(in, "tvToken", u.tvToken))
    return fail("a text field holds another type");
  // The archive uses "userConnect", while the service record uses "user_connect"; the value is
  // taken over with no type check.
  if (auto it = in.find("userConnect"); it != in.end()) u.userConnect = *it;
  return u;
}

}  // namespace qf::accountkit
