/*
 * Maps objects to names by shared ownership behind one mutex. Setting a name first drops the
 * entries of dead objects; the map holds weak references, so naming an object does not keep it
 * alive.
 */
#include "shell/services/NSObjectZQR_Statistic.h"

#include <map>
#include <mutex>

namespace qf::shell {
namespace {

struct Names {
  std::mutex mutex;
  // Keyed by ownership, so a new object at a freed address never sees an old name.
  std::map<std::weak_ptr<const void>, std::string, std::owner_less<std::weak_ptr<const void>>> names;

  // The caller must hold `mutex`. erase returns the following iterator, so the walk survives
  // removals.
  void pruneLocked() {
    for (auto it = names.begin(); it != names.end();) it = it->first.expired() ? names.erase(it) : std::next(it);
  }
};

Names& names() {
  static Names n;
  return n;
}

}  // namespace

void setZqr_widget_name(const std::shared_ptr<const void>& object, std::string name) {
  if (!object) return;
  auto& n = names();
  std::lock_guard lock(n.mutex);
  n.pruneLocked();
  n.names[object] = std::move(name);
}

std::optional<std::string> storedZqr_widget_name(const std::shared_ptr<const void>& object) {
  if (!object) return std::nullopt;
  auto& n = names();
  std::lock_guard lock(n.mutex);
  auto it = n.names.find(object);
  if (it == n.names.end()) return std::nullopt;
  return it->second;
}

}  // namespace qf::shell
