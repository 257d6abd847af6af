/*
 * Keeps a map from class name to superclass name and type-erased factory, and answers kind tests
 * by following superclass names upward. Registration refuses links that would form a cycle, which
 * keeps those walks finite. Each access to the map happens under the mutex, and factories are
 * copied out so that they run without it.
 */
#include "platform/runtime/ClassRegistry.h"

namespace qf::platform {

ClassRegistry& ClassRegistry::shared() {
  static ClassRegistry instance;
  return instance;
}

// The empty factory matches no base type, so create() gives null for this class.
bool ClassRegistry::registerAbstract(const std::string& name, const std::string& superName) {
  return registerAny(name, superName, std::any());
}

bool ClassRegistry::registerAny(const std::string& name, const std::string& superName, std::any factory) {
  if (name.empty()) return false;
  std::lock_guard lock(mutex_);
  if (auto it = classes_.find(name); it != classes_.end()) {
    // The superclass is fixed once registered, so replacing a factory cannot alter the hierarchy
    // and needs no cycle check.
    if (it->second.superName != superName) return false;
    it->second.factory = std::move(factory);
    return true;
  }
  // Walk up from the new superclass: meeting `name` would close a cycle.
  std::string current = superName;
  // A superclass may be registered after its subclasses, so the walk ends quietly at an unknown
  // name. If B was registered below a still unknown A, registering A below B walks B, then A, and
  // is refused.
  for (size_t steps = 0; !current.empty() && steps <= classes_.size(); ++steps) {
    if (current == name) return false;
    auto it = classes_.find(current);
    if (it == classes_.end()) break;
    current = it->second.superName;
  }
  if (current == name) return false;
  classes_.emplace(name, Entry{superName, std::move(factory)});
  return true;
}

bool ClassRegistry::unregisterClass(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return false;
  // Removing a class still named as a superclass would cut its subclasses off from their further
  // ancestors.
  for (const auto& [other, entry] : classes_)
    if (entry.superName == name) return false;
  classes_.erase(it);
  return true;
}

bool ClassRegistry::isRegistered(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return classes_.count(name) != 0;
}

// A root class gives an empty string; nullopt means the name is unknown.
std::optional<std::string> ClassRegistry::superclassOf(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return std::nullopt;
  return it->second.superName;
}

// `name` must be registered, but `ancestor` need only be named in the chain: B below an
// unregistered A is still a kind of A.
bool ClassRegistry::isKindOf(const std::string& name, const std::string& ancestor) const {
  if (name.empty() || ancestor.empty()) return false;
  std::lock_guard lock(mutex_);
  if (!classes_.count(name)) return false;
  std::string current = name;
  for (size_t steps = 0; !current.empty() && steps <= classes_.size(); ++steps) {
    if (current == ancestor) return true;
    auto it = classes_.find(current);
    if (it == classes_.end()) return false;
    current = it->second.superName;
  }
  return false;
}

bool ClassRegistry::isMemberOf(const std::string& name, const std::string& className) const {
  return !name.empty() && name == className && isRegistered(name);
}

// Returns a copy, so create() calls the factory after the lock is released and the factory may
// itself use the registry.
std::any ClassRegistry::factoryFor(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  return it == classes_.end() ? std::any() : it->second.factory;
}

void ClassRegistry::clear() {
  std::lock_guard lock(mutex_);
  classes_.clear();
}

ClassRegistry::State ClassRegistry::snapshot() const {
  std::lock_guard lock(mutex_);
  State state;
  state.classes_ = classes_;
  return state;
}

void ClassRegistry::restore(State state) {
  // The replaced factories are released after the lock.
  std::map<std::string, Entry> replaced = std::move(state.classes_);
  // Declared after `replaced`, so it is destroyed first; a released factory whose captures call
  // the registry then does not block on this mutex.
  std::lock_guard lock(mutex_);
  classes_.swap(replaced);
}

}  // namespace qf::platform
