/*
 * Keeps route parameters in one mutex-guarded, process-wide table beside the controllers, not
 * inside them. The table holds controllers weakly, so it never prolongs a page's life.
 */
#include "shell/routing/UIViewControllerZQRBus.h"

#include <mutex>

#include "platform/ui/ViewController.h"

namespace qf::shell {
namespace {

struct Store {
  std::mutex mutex;
  // Keyed by ownership, so a new page at a freed address never sees old parameters.
  std::map<std::weak_ptr<const void>, RouteParams, std::owner_less<std::weak_ptr<const void>>> params;

  // The caller must hold the mutex. erase returns the next iterator, which keeps the loop valid
  // while entries go.
  void pruneLocked() {
    for (auto it = params.begin(); it != params.end();) it = it->first.expired() ? params.erase(it) : std::next(it);
  }
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

void setRouteParams(const std::shared_ptr<uikit::ViewController>& controller, RouteParams params) {
  if (!controller) return;
  auto& s = store();
  std::lock_guard lock(s.mutex);
  // Entries of destroyed pages stay until the next call here clears them.
  s.pruneLocked();
  s.params[std::shared_ptr<const void>(controller)] = std::move(params);
}

RouteParams routeParams(const std::shared_ptr<const uikit::ViewController>& controller) {
  if (!controller) return {};
  auto& s = store();
  std::lock_guard lock(s.mutex);
  auto it = s.params.find(std::shared_ptr<const void>(controller));
  // Returns a copy, so the caller can read it after the lock is released.
  return it == s.params.end() ? RouteParams{} : it->second;
}

std::optional<std::string> routeText(const RouteParams& params, const std::string& key) {
  auto it = params.find(key);
  if (it == params.end()) return std::nullopt;
  if (auto* s = std::any_cast<std::string>(&it->second)) return *s;
  // A null C string counts as missing, since building a std::string from it is undefined.
  if (auto* c = std::any_cast<const char*>(&it->second); c && *c) return std::string(*c);
  return std::nullopt;
}

}  // namespace qf::shell
