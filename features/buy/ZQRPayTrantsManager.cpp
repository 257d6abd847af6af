/*
 * Remembers where the user goes after a purchase and takes them there. The singleton keeps one
 * entry per action type under one mutex, and the page, name and path in it are set, read and
 * cleared independently. popViewControllWithActionType tries the page, then the path, then the
 * stack's root; it does not consult the stored name. Popping leaves the entry in place, so it
 * applies again until it is replaced or removed.
 */
#include "features/buy/ZQRPayTrantsManager.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/startup/ZQRMainViewController.h"

namespace qf::buy {

namespace {

using shell::ZQRMainViewController;

// Gives one part more than there are separators and keeps empty parts: "x--A" becomes "x", "" and
// "A". The caller relies on this, because it tells the path forms apart by the number of parts.
std::vector<std::string> split(const std::string& path, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    auto at = path.find(separator, start);
    parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The whole text must be a number that fits: "2" gives 2, while "", "2a" and an overflowing number
// give none. from_chars takes no leading plus, so it is stepped over by hand and "+2" also gives
// 2.
std::optional<int64_t> decimalInteger(const std::string& text) {
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  // from_chars stops without an error at the first character it cannot use, so the end has to be
  // compared as well; for "2a" it stops at the "a".
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

}  // namespace

ZQRPayTrantsManager& ZQRPayTrantsManager::sharePayTrantsManager() {
  static ZQRPayTrantsManager manager;
  return manager;
}

void ZQRPayTrantsManager::registPopVC(const std::shared_ptr<uikit::ViewController>& page,
                                      int64_t actionType) {
  // Tested before operator[] below, which would create an entry for an unknown type. The getters
  // use find and so never add one.
  if (!known(actionType)) return;
  std::lock_guard lock(mutex_);
  entries_[actionType].popVC = page;
}

std::shared_ptr<uikit::ViewController> ZQRPayTrantsManager::getPopVCWithActionType(
    int64_t actionType) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(actionType);
  // The weak pointer is locked here, so the caller holds the page and it cannot be released during
  // the pop.
  return it == entries_.end() ? nullptr : it->second.popVC.lock();
}

void ZQRPayTrantsManager::removePopVCWithActionType(int64_t actionType) {
  std::lock_guard lock(mutex_);
  // Clears the page only; a name or path registered for the same type stays.
  if (auto it = entries_.find(actionType); it != entries_.end()) it->second.popVC.reset();
}

void ZQRPayTrantsManager::registPopVCName(const std::string& name, int64_t actionType) {
  if (!known(actionType)) return;
  std::lock_guard lock(mutex_);
  entries_[actionType].popVCName = name;
}

std::optional<std::string> ZQRPayTrantsManager::getVCNameWithActionType(int64_t actionType) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(actionType);
  // The copy is made while the lock is held, so a later change to the entry does not touch it.
  return it == entries_.end() ? std::nullopt : it->second.popVCName;
}

void ZQRPayTrantsManager::removePopVCNameWithActionType(int64_t actionType) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(actionType); it != entries_.end()) it->second.popVCName.reset();
}

void ZQRPayTrantsManager::registPopPath(const std::string& path, int64_t actionType) {
  if (!known(actionType)) return;
  std::lock_guard lock(mutex_);
  entries_[actionType].popPath = path;
}

std::optional<std::string> ZQRPayTrantsManager::getPopPathWithActionType(int64_t actionType) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(actionType);
  return it == entries_.end() ? std::nullopt : it->second.popPath;
}

void ZQRPayTrantsManager::removePopPathWithActionType(int64_t actionType) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(actionType); it != entries_.end()) it->second.popPath.reset();
}

void ZQRPayTrantsManager::removeAllObjectsWithActionType(int64_t actionType) {
  std::lock_guard lock(mutex_);
  // Drops page, name and path in one step under the lock; a type with no entry is simply ignored.
  entries_.erase(actionType);
}

void popViewControllWithActionType(uikit::ViewController& page, int64_t actionType) {
  auto& registry = ZQRPayTrantsManager::sharePayTrantsManager();
  auto target = registry.getPopVCWithActionType(actionType);
  auto navigation = page.navigationController();
  if (!navigation) return;
  if (target) {
    auto stack = navigation->viewControllers();
    // A registered page may be alive and yet not on this stack; then the path decides.
    if (std::find(stack.begin(), stack.end(), target) != stack.end()) {
      navigation->popTo(target, true);
      return;
    }
  }
  if (auto path = registry.getPopPathWithActionType(actionType)) {
    auto parts = split(*path, '-');
    auto& centre = platform::NotificationCenter::defaultCenter();
    // "x-2-Foo" sends tab "2" and class "Foo". The tab goes out as text here but as a number in
    // the two-part form, so observers must read the two differently. A class name containing "-"
    // makes four parts and ends at the root.
    if (parts.size() == 3) {
      centre.post(ZQRMainViewController::kSelectIndexPushNameNotification, nlohmann::json{{"selectindex", parts[1]}, {"className", parts[2]}});
      return;
    }
    if (parts.size() == 2) {
      // A tab that is no number must not select Home by accident.
      if (auto index = decimalInteger(parts[1])) {
        centre.post(ZQRMainViewController::kSelectIndexNotification, nlohmann::json(*index));
        return;
      }
    }
  }
  // Reached without a path, with any other number of parts, or with a tab that is no number.
  navigation->popToRoot(true);
}

}  // namespace qf::buy
