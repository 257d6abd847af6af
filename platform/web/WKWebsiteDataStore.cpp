/*
 * Logs each request to remove website data and carries out the cookie part in a task posted to the
 * main loop, while availability is kept solely as a class registry entry.
 */
#include "platform/web/WKWebsiteDataStore.h"

#include <mutex>

#include "platform/net/CookieJar.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"

namespace qf::uikit {
namespace {

// Guards the removal log of every store, not one lock per store.
std::mutex gDataStoreMutex;

}  // namespace

void WKWebsiteDataStore::setAvailable(bool available) {
  auto& registry = platform::ClassRegistry::shared();
  if (available)
    registry.registerAbstract(kClassName, "");
  else
    registry.unregisterClass(kClassName);
}

bool WKWebsiteDataStore::isAvailable() { return platform::ClassRegistry::shared().isRegistered(kClassName); }

std::shared_ptr<WKWebsiteDataStore> WKWebsiteDataStore::defaultDataStore() {
  // Allocated once and never deleted, so the store stays usable during static destruction.
  static auto* store = new std::shared_ptr<WKWebsiteDataStore>(std::make_shared<WKWebsiteDataStore>());
  return *store;
}

std::set<std::string> WKWebsiteDataStore::allWebsiteDataTypes() {
  return {"WKWebsiteDataTypeCookies",        "WKWebsiteDataTypeDiskCache",     "WKWebsiteDataTypeMemoryCache",
          "WKWebsiteDataTypeLocalStorage",   "WKWebsiteDataTypeSessionStorage", "WKWebsiteDataTypeIndexedDBDatabases",
          "WKWebsiteDataTypeWebSQLDatabases", "WKWebsiteDataTypeOfflineWebApplicationCache"};
}

void WKWebsiteDataStore::removeDataOfTypes(const std::set<std::string>& types, double modifiedSinceEpochSeconds,
                                           std::function<void()> completion) {
  {
    // Logged at the call, so removals() shows the request before its task has run, even when the
    // types name no cookies.
    std::lock_guard<std::mutex> lock(gDataStoreMutex);
    removals_.push_back({types, modifiedSinceEpochSeconds});
  }
  const bool cookies = types.count("WKWebsiteDataTypeCookies") > 0;
  // The task holds no reference to the store and so runs even if the store is gone; without
  // cookies among the types it just calls the completion.
  platform::RunLoop::main().post([cookies, completion = std::move(completion)] {
    // Every cookie of the jar is newer than any date a caller names but the
    // future; the stand-in keeps no modification dates.
    if (cookies) platform::CookieJar::shared()->clear();
    if (completion) completion();
  });
}

std::vector<WKWebsiteDataStore::Removal> WKWebsiteDataStore::removals() const {
  // The copy is made under the lock, so callers can walk it while other threads add removals.
  std::lock_guard<std::mutex> lock(gDataStoreMutex);
  return removals_;
}

}  // namespace qf::uikit
