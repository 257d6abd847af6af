#include "accountkit/service/RQASKeychainItemWrapper.h"

#include "platform/runtime/SecureItemStore.h"

namespace qf::accountkit {
namespace {

using platform::SecureItem;
using platform::SecureItemStore;

std::map<std::string, std::string> toEntries(const SecureItem& item) {
  return {{kRQASAttrService, item.service},
          {kRQASAttrAccount, item.account},
          {kRQASAttrLabel, item.label},
          {kRQASAttrDescription, item.description},
          {kRQASValueData, std::string(item.data.begin(), item.data.end())}};
}

}  // namespace

RQASKeychainItemWrapper::RQASKeychainItemWrapper(std::string identifier, std::optional<std::string> accessGroup)
    : identifier_(std::move(identifier)), accessGroup_(std::move(accessGroup)) {
  std::map<std::string, std::string> found;
  std::string group;
  if (lookUp(&found, &group)) {
    keychainItemData_ = std::move(found);
  } else {
    resetKeychainItem();
  }
}

bool RQASKeychainItemWrapper::lookUp(std::map<std::string, std::string>* found, std::string* group) const {
  platform::SecureQuery query;
  query.genericAttribute = identifier_;
  if (accessGroup_ && !accessGroup_->empty()) query.accessGroup = *accessGroup_;
  std::vector<SecureItem> items;
  if (SecureItemStore::shared().find(query, &items) != platform::kSecSuccess || items.empty()) return false;
  if (found) *found = toEntries(items.front());
  if (group) *group = items.front().accessGroup;
  return true;
}

std::optional<std::string> RQASKeychainItemWrapper::objectForKey(const std::string& key) const {
  if (!keychainItemData_) return std::nullopt;
  auto it = keychainItemData_->find(key);
  if (it == keychainItemData_->end()) return std::nullopt;
  return it->second;
}

void RQASKeychainItemWrapper::setObject(const std::optional<std::string>& value, const std::string& key) {
  if (!value) return;
  if (objectForKey(key) == value) return;
  if (!keychainItemData_) keychainItemData_.emplace();
  (*keychainItemData_)[key] = *value;
  writeToKeychain();
}

void RQASKeychainItemWrapper::resetKeychainItem() {
  if (keychainItemData_) {
    std::map<std::string, std::string> found;
    std::string group;
    if (lookUp(&found, &group)) SecureItemStore::shared().remove(found[kRQASAttrService], found[kRQASAttrAccount], group);
  }
  keychainItemData_.emplace();
  (*keychainItemData_)[kRQASAttrAccount] = "";
  (*keychainItemData_)[kRQASAttrLabel] = "";
  (*keychainItemData_)[kRQASAttrDescription] = "";
  (*keychainItemData_)[kRQASValueData] = "";
}

bool RQASKeychainItemWrapper::writeToKeychain() {
  if (!keychainItemData_) return false;
  SecureItem item;
  item.service = objectForKey(kRQASAttrService).value_or("");
  item.account = objectForKey(kRQASAttrAccount).value_or("");
  item.label = objectForKey(kRQASAttrLabel).value_or("");
  item.description = objectForKey(kRQASAttrDescription).value_or("");
  item.genericAttribute = identifier_;
  item.accessGroup = accessGroup_.value_or("");
  std::string data = objectForKey(kRQASValueData).value_or("");
  item.data.assign(data.begin(), data.end());
  auto& store = SecureItemStore::shared();
  std::map<std::string, std::string> found;
  std::string group;
  bool present = lookUp(&found, &group);
  int32_t status;
  if (present) {
    item.accessGroup = group;
    platform::SecureQuery query;
    query.genericAttribute = identifier_;
    query.accessGroup = group;
    status = store.updateMatching(query, item);
  } else {
    status = store.add(item);
  }
  return status == platform::kSecSuccess;
}

}  // namespace qf::accountkit
