// The keychain history of accounts that logged in on this device.

#include <algorithm>

#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASKeychain.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASUserManagerState.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SecureItemStore.h"

namespace qf::accountkit {

std::optional<std::string> RQASUserManager::bundleSeedID() {
  auto& store = platform::SecureItemStore::shared();
  platform::SecureItem probe;
  int32_t status = store.copy("", "bundleSeedID", "", &probe);
  if (status == platform::kSecItemNotFound) {
    platform::SecureItem item;
    item.account = "bundleSeedID";
    status = store.add(item);
    if (status == platform::kSecSuccess) status = store.copy("", "bundleSeedID", "", &probe);
  }
  if (status != platform::kSecSuccess) return std::nullopt;
  return probe.accessGroup.substr(0, probe.accessGroup.find('.'));
}

std::optional<std::string> RQASUserManager::historyAccessGroup() {
  auto seed = bundleSeedID();
  if (!seed) return std::nullopt;
  return *seed + "." + kRQASAccessGroupSuffix;
}

std::optional<std::vector<RQASLiteUserInKeychain>> RQASUserManager::keychainHistoryUserInfo() {
  RQASKeychain::setAccessGroup(historyAccessGroup());
  auto accounts = RQASKeychain::accountsForService(kRQASKeychainService);
  if (accounts.empty()) return std::nullopt;
  std::vector<RQASLiteUserInKeychain> users;
  for (const auto& attributes : accounts) {
    std::string account = RQAS_safeStringForKey(attributes, "acct");
    if (RQAS_isBlankString(account)) continue;
    auto object = RQASKeychain::passwordObjectForService(kRQASKeychainService, account);
    if (!object) continue;
    if (object->record) {
      users.push_back(*object->record);
    } else if (object->text) {
      RQASLiteUserInKeychain legacy;
      legacy.uid = account;
      legacy.token = *object->text;
      users.push_back(legacy);
    }
    // Other JSON values are neither a record nor a legacy text: skipped.
  }
  return users;
}

void RQASUserManager::loadKeychainHistoryUserInfoCompletion(HistoryBlock completion) {
  auto self = shared_from_this();
  platform::DispatchQueue::global().async([self, completion] {
    auto users = self->keychainHistoryUserInfo();
    if (users && users->empty()) users.reset();
    platform::RunLoop::main().post([users, completion] {
      if (completion) completion(users);
    });
  });
}

void RQASUserManager::keychainSaveUser(const std::optional<RQASLiteUserInKeychain>& user) {
  RQASExceptionManager::assertNonnullArgument(user);
  RQASLiteUserInKeychain record = *user;
  platform::RunLoop::main().post([record] {
    RQASKeychain::setAccessGroup(historyAccessGroup());
    RQASKeychain::setAccessibilityType(kRQASAccessibleAfterFirstUnlock);
    std::string json = record.returnDictionary().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    RQASKeychainError error;
    if (!RQASKeychain::setPasswordData(RQASKeychain::Bytes(json.begin(), json.end()), kRQASKeychainService, record.uid,
                                       &error))
      RQASLogger::logWithType(RQASLogTypeError, "Keychain Save Error: " + error.description);
  });
}

void RQASUserManager::keychainUpdateUser(const std::optional<RQASLiteUserInKeychain>& user) {
  RQASExceptionManager::assertNonnullArgument(user);
  std::string json = user->returnDictionary().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  RQASKeychain::setPasswordData(RQASKeychain::Bytes(json.begin(), json.end()), kRQASKeychainService, user->uid);
}

void RQASUserManager::keychainRemoveLiteUser(const std::optional<RQASLiteUserInKeychain>& user) {
  RQASExceptionManager::assertNonnullArgument(user);
  RQASKeychain::deletePasswordForService(kRQASKeychainService, user->uid);
}

void RQASUserManager::keychainRemoveUser(const std::shared_ptr<RQUserModel>& user) {
  RQASExceptionManager::assertNonnullArgument(user);
  RQASKeychain::deletePasswordForService(kRQASKeychainService, user->uid);
}

std::string RQASUserManager::touchIdTagWithUserId(const std::string& uid) {
  auto data = RQASKeychain::passwordDataForService(kRQASKeychainService, uid);
  if (!data) return "";
  std::string text(data->begin(), data->end());
  auto parsed = platform::BoundedJson::parse(text).value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  if (!parsed.is_discarded()) {
    if (!parsed.is_object()) return "";
    auto tag = parsed.find("touchIdTag");
    return tag != parsed.end() && tag->is_string() ? tag->get<std::string>() : "";
  }
  auto comma = text.find(',');
  if (comma == std::string::npos) return "";
  std::string rest = text.substr(comma + 1);
  return rest.substr(0, rest.find(','));
}

bool RQASUserManager::keychainContainTouchIdTagWithUserId(const std::string& uid) {
  return !touchIdTagWithUserId(uid).empty();
}

void RQASUserManager::loginFromKeychain(const std::optional<RQASLiteUserInKeychain>& user, UserBlock success,
                                        RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(user);
  if (RQAS_isBlankString(user->token)) {
    if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextTokenExpired));
    return;
  }
  auto self = shared_from_this();
  std::string token = user->token;
  checkTokenValidReturn(
      token,
      [self, token, success, failure](const nlohmann::json& answer) {
        auto bean = answer.find("bean");
        if (bean == answer.end() || !bean->is_object()) {
          if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
          return;
        }
        nlohmann::json record = *bean;
        platform::DispatchQueue::global().async([self, record, token, success, failure] {
          auto model = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary(record));
          platform::RunLoop::main().post([self, model, token, success, failure] {
            if (RQAS_refusedSessionValues({token, model->uid}, failure)) return;
            self->saveUser(model, token, token);
            self->finishLogin(model, success);
          });
        });
      },
      failure);
}

void RQASUserManager::compareUserArray(const std::vector<RQASLiteUserInKeychain>& users,
                                       std::vector<RQASLiteUserInKeychain> valid, HistoryBlock completion) {
  if (users.size() != valid.size()) return;
  std::sort(valid.begin(), valid.end(), [](const auto& a, const auto& b) { return a.uid < b.uid; });
  platform::RunLoop::main().post([valid, completion] {
    if (completion) completion(valid);
  });
}

}  // namespace qf::accountkit
