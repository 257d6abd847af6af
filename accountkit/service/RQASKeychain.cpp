/*
 * Reads, writes, deletes and lists passwords in the shared secure item store, addressed by
 * service, account and a process-wide access group. That group and an accessibility setting are
 * the only state held here, and changes to them affect later calls. Reads fetch raw bytes first
 * and then interpret them as a JSON record or as plain text, while writes update an existing item
 * or add a new one. Failures come back as an empty or false result, with the details in an
 * optional error object.
 */
#include "accountkit/service/RQASKeychain.h"

#include <mutex>

#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/SecureItemStore.h"

namespace qf::accountkit {
namespace {

using platform::SecureItem;
using platform::SecureItemStore;

// Guards the two settings below. Readers take a copy and let go of the lock, so it is not held
// during store calls.
std::mutex gStateMutex;
std::optional<std::string> gAccessGroup;
std::optional<std::string> gAccessibility;

// An unset group is passed to the store as "".
std::string currentGroup() {
  std::lock_guard<std::mutex> lock(gStateMutex);
  return gAccessGroup.value_or("");
}

std::optional<std::string> currentAccessibility() {
  std::lock_guard<std::mutex> lock(gStateMutex);
  return gAccessibility;
}

// Callers may pass a null error. Success never resets the object, so one that is reused keeps its
// earlier failure.
void fill(RQASKeychainError* error, int32_t status, const char* what) {
  if (!error) return;
  error->status = status;
  error->description = std::string(what) + " failed with status " + std::to_string(status);
}

// Leaves out item.data, so listings describe items without exposing the passwords.
nlohmann::json attributes(const SecureItem& item) {
  return {{"acct", item.account}, {"svce", item.service},          {"agrp", item.accessGroup},
          {"pdmn", item.accessibility}, {"labl", item.label}, {"gena", item.genericAttribute}};
}

// No service lists the items of every service.
std::vector<nlohmann::json> listing(const std::optional<std::string>& service, RQASKeychainError* error) {
  std::vector<SecureItem> items;
  platform::SecureQuery query;
  query.service = service;
  int32_t status = SecureItemStore::shared().find(query, &items);
  if (status != platform::kSecSuccess) {
    // Having no items is a normal outcome: the list is empty and error stays untouched.
    if (status != platform::kSecItemNotFound) fill(error, status, "listing");
    return {};
  }
  auto accessibility = currentAccessibility();
  std::vector<nlohmann::json> out;
  for (const auto& item : items) {
    // Applies only when an accessibility is set; otherwise all items found are listed.
    if (accessibility && item.accessibility != *accessibility) continue;
    out.push_back(attributes(item));
  }
  return out;
}

}  // namespace

// None has two meanings: with error untouched there is no such item, with error filled the store
// failed.
std::optional<RQASKeychain::Bytes> RQASKeychain::passwordDataForService(const std::string& service,
                                                                         const std::string& account,
                                                                         RQASKeychainError* error) {
  SecureItem item;
  int32_t status = SecureItemStore::shared().copy(service, account, currentGroup(), &item);
  if (status != platform::kSecSuccess) {
    if (status != platform::kSecItemNotFound) fill(error, status, "reading");
    return std::nullopt;
  }
  return item.data;
}

// Understands two stored forms. A JSON object yields the token of its record; text that does not
// parse as JSON yields the part before the first comma, so "abc,1700" gives "abc", or the whole
// text without a comma. Other JSON gives none.
std::optional<std::string> RQASKeychain::passwordForService(const std::string& service, const std::string& account,
                                                            RQASKeychainError* error) {
  auto data = passwordDataForService(service, account, error);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  // A failed parse is turned into a discarded value, which selects the plain text path below.
  auto parsed = platform::BoundedJson::parse(text).value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  if (!parsed.is_discarded()) {
    if (!parsed.is_object()) return std::nullopt;
    return RQASLiteUserInKeychain::initWithDictionary(parsed).token;
  }
  auto comma = text.find(',');
  return comma == std::string::npos ? text : text.substr(0, comma);
}

// Sorts the same bytes into one of three fields: text for plain text, record for a JSON object,
// other for remaining JSON. Here the last kind is kept, where passwordForService gives none.
std::optional<RQASKeychainObject> RQASKeychain::passwordObjectForService(const std::string& service,
                                                                        const std::string& account,
                                                                        RQASKeychainError* error) {
  auto data = passwordDataForService(service, account, error);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  RQASKeychainObject out;
  auto parsed = platform::BoundedJson::parse(text).value_or(nlohmann::json(nlohmann::json::value_t::discarded));
  if (parsed.is_discarded()) {
    auto comma = text.find(',');
    out.text = comma == std::string::npos ? text : text.substr(0, comma);
  } else if (parsed.is_object()) {
    out.record = RQASLiteUserInKeychain::initWithDictionary(parsed);
  } else {
    out.other = parsed;
  }
  return out;
}

bool RQASKeychain::setPassword(const std::string& password, const std::string& service, const std::string& account,
                               RQASKeychainError* error) {
  return setPasswordData(Bytes(password.begin(), password.end()), service, account, error);
}

// Looks for the item first, then updates or adds it. A lookup status other than success or not
// found skips both writes and is reported as a saving failure.
bool RQASKeychain::setPasswordData(const Bytes& data, const std::string& service, const std::string& account,
                                   RQASKeychainError* error) {
  auto& store = SecureItemStore::shared();
  std::string group = currentGroup();
  SecureItem item;
  item.service = service;
  item.account = account;
  item.accessGroup = group;
  item.accessibility = currentAccessibility().value_or("");
  item.data = data;
  SecureItem existing;
  int32_t status = store.copy(service, account, group, &existing);
  if (status == platform::kSecSuccess) {
    // The new item takes over the group, label and generic attribute of the stored one, so
    // changing a password does not hand the store blank values for them.
    item.accessGroup = existing.accessGroup;
    item.label = existing.label;
    item.genericAttribute = existing.genericAttribute;
    // A configured accessibility replaces the stored one; without a setting the item keeps what it
    // had.
    if (item.accessibility.empty()) item.accessibility = existing.accessibility;
    status = store.update(service, account, existing.accessGroup, item);
  } else if (status == platform::kSecItemNotFound) {
    status = store.add(item);
  }
  if (status != platform::kSecSuccess) {
    fill(error, status, "saving");
    return false;
  }
  return true;
}

// Unlike the readers, this treats a missing item as a failure: it returns false and fills error.
bool RQASKeychain::deletePasswordForService(const std::string& service, const std::string& account,
                                            RQASKeychainError* error) {
  int32_t status = SecureItemStore::shared().remove(service, account, currentGroup());
  if (status != platform::kSecSuccess) {
    fill(error, status, "deleting");
    return false;
  }
  return true;
}

std::vector<nlohmann::json> RQASKeychain::accountsForService(const std::string& service, RQASKeychainError* error) {
  return listing(service, error);
}

std::vector<nlohmann::json> RQASKeychain::allAccounts(RQASKeychainError* error) { return listing(std::nullopt, error); }

std::optional<std::string> RQASKeychain::accessGroup() {
  std::lock_guard<std::mutex> lock(gStateMutex);
  return gAccessGroup;
}

// Later reads, writes and deletes look in the new group; items already stored are not moved. None
// goes back to the "" group.
void RQASKeychain::setAccessGroup(std::optional<std::string> group) {
  std::lock_guard<std::mutex> lock(gStateMutex);
  gAccessGroup = std::move(group);
}

std::optional<std::string> RQASKeychain::accessibilityType() {
  std::lock_guard<std::mutex> lock(gStateMutex);
  return gAccessibility;
}

// Used for items written from now on and as the filter of listings; reading a password by service
// and account ignores it.
void RQASKeychain::setAccessibilityType(std::optional<std::string> type) {
  std::lock_guard<std::mutex> lock(gStateMutex);
  gAccessibility = std::move(type);
}

}  // namespace qf::accountkit
