/*
 * Delivers named notifications synchronously from a registry of observers, which tokens reach
 * without keeping it alive. Registration adds an entry and hands back a token; posting copies the
 * matching handlers under the registry's mutex and calls them after releasing it, so handlers may
 * register, remove or post again. A live flag shared by an entry and its copies carries a removal
 * to posts already under way.
 */
#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <exception>

#include "platform/runtime/Runtime.h"

namespace qf::platform {

struct NotificationRegistry {
  struct Entry {
    uint64_t id;
    std::string name;
    const void* sender;
    NotificationCenter::Handler handler;
    std::weak_ptr<void> anchor;
    bool anchored;
    // Shared with the copies a running post() made, so clearing it reaches them after the entry
    // has left the list.
    std::shared_ptr<std::atomic<bool>> live;
  };

  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t nextId = 0;

  void remove(uint64_t id) {
    // Declared before the lock and so destroyed after the unlock: a handler's captures may own
    // another token, whose destructor would take this non-recursive mutex again.
    std::vector<Entry> dropped;  // handlers die outside the lock
    std::lock_guard lock(mutex);
    auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries.end()) return;
    it->live->store(false);
    dropped.push_back(std::move(*it));
    entries.erase(it);
  }

  // An empty weak_ptr also reports expired, so the flag keeps observers without an owner from
  // being taken for orphans.
  static bool ownerGone(const Entry& e) { return e.anchored && e.anchor.expired(); }
};

ObserverToken::~ObserverToken() {
  if (removeOnRelease_) remove();
}

void ObserverToken::remove() {
  // The weak reference fails once the registry is destroyed, leaving nothing to remove; the reset
  // below makes a second call do nothing.
  if (auto registry = registry_.lock()) registry->remove(id_);
  registry_.reset();
}

namespace {
std::mutex g_defaultMutex;
std::unique_ptr<NotificationCenter> g_default;
// Only ever added to, so a reference from an earlier defaultCenter() call outlives later resets.
std::vector<std::unique_ptr<NotificationCenter>> g_retiredCentres;
}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
  std::lock_guard lock(g_defaultMutex);
  if (!g_default) g_default = std::make_unique<NotificationCenter>();
  return *g_default;
}

void NotificationCenter::resetDefaultCenter() {
  std::vector<NotificationRegistry::Entry> dropped;  // handlers die outside the locks
  std::lock_guard lock(g_defaultMutex);
  // References to the old centre may still be held by code of the previous
  // "process"; it stays alive, emptied, so they post into the void.
  if (g_default) {
    {
      std::lock_guard inner(g_default->registry_->mutex);
      for (auto& e : g_default->registry_->entries) e.live->store(false);
      dropped.swap(g_default->registry_->entries);
    }
    g_retiredCentres.push_back(std::move(g_default));
  }
  g_default = std::make_unique<NotificationCenter>();
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<NotificationRegistry>()) {}

NotificationCenter::~NotificationCenter() = default;

std::shared_ptr<ObserverToken> NotificationCenter::addObserver(std::string name, const void* sender, Handler handler) {
  return add(std::move(name), sender, std::move(handler), {}, true);
}

std::shared_ptr<ObserverToken> NotificationCenter::add(std::string name, const void* sender, Handler handler,
                                                       std::weak_ptr<void> anchor, bool removeOnRelease) {
  std::vector<NotificationRegistry::Entry> pruned;
  std::lock_guard lock(registry_->mutex);
  // Entries whose owners are gone are dropped as new ones come in, so a
  // centre that is never posted to does not grow without bound.
  auto firstGone = std::stable_partition(registry_->entries.begin(), registry_->entries.end(),
                                         [](const auto& e) { return !NotificationRegistry::ownerGone(e); });
  // Expired handlers move out to be destroyed after the unlock; the stable partition has kept the
  // survivors in registration order.
  std::move(firstGone, registry_->entries.end(), std::back_inserter(pruned));
  registry_->entries.erase(firstGone, registry_->entries.end());

  uint64_t id = ++registry_->nextId;
  bool anchored = !removeOnRelease;
  registry_->entries.push_back({id, std::move(name), sender, std::move(handler), std::move(anchor), anchored,
                                std::make_shared<std::atomic<bool>>(true)});
  return std::make_shared<ObserverToken>(registry_, id, removeOnRelease);
}

void NotificationCenter::removeObserver(const std::shared_ptr<ObserverToken>& token) {
  if (token) token->remove();
}

void NotificationCenter::post(const Notification& notification) {
  struct Call {
    NotificationCenter::Handler handler;
    std::shared_ptr<std::atomic<bool>> live;
  };
  // A snapshot in registration order: an observer added by a handler first hears the next post,
  // and a nested post finishes before the outer one goes on.
  std::vector<Call> calls;
  {
    std::lock_guard lock(registry_->mutex);
    for (const auto& e : registry_->entries) {
      if (NotificationRegistry::ownerGone(e)) continue;
      if (!e.name.empty() && e.name != notification.name) continue;
      if (e.sender && e.sender != notification.sender) continue;
      calls.push_back({e.handler, e.live});
    }
  }
  for (auto& call : calls) {
    // Checked right before each call, since an earlier handler may have removed this one; calling
    // an empty handler would throw bad_function_call.
    if (!call.live->load() || !call.handler) continue;
    try {
      call.handler(notification);
    } catch (const std::exception& error) {
      // One observer's failure must not keep the others from hearing.
      Runtime::report(Runtime::Severity::Error,
                      "a notification observer of \"" + notification.name + "\" failed: " + error.what());
    } catch (...) {
      Runtime::report(Runtime::Severity::Error, "a notification observer of \"" + notification.name + "\" failed");
    }
  }
}

void NotificationCenter::post(std::string name, std::any object, nlohmann::json userInfo, const void* sender) {
  post(Notification{std::move(name), std::move(object), sender, std::move(userInfo)});
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(registry_->mutex);
  // Expired entries can stay in the list until the next registration, so its size alone would
  // overcount.
  return static_cast<size_t>(std::count_if(registry_->entries.begin(), registry_->entries.end(),
                                           [](const auto& e) { return !NotificationRegistry::ownerGone(e); }));
}

}  // namespace qf::platform
