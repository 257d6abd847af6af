/*
 * Holds a process-wide table of layout builders by name and runs them on request. A mutex guards
 * the table, but not the running of a builder.
 */
#include "platform/ui/LayoutResources.h"

#include <mutex>

namespace qf::uikit {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, LayoutResources::Builder> builders;
};

Registry& layoutRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void LayoutResources::registerLayout(const std::string& name, Builder builder) {
  auto& r = layoutRegistry();
  std::lock_guard lock(r.mutex);
  // An empty builder erases the name, which is how unregisterLayout works.
  if (builder) {
    r.builders[name] = std::move(builder);
  } else {
    r.builders.erase(name);
  }
}

void LayoutResources::unregisterLayout(const std::string& name) { registerLayout(name, nullptr); }

bool LayoutResources::hasLayout(const std::string& name) {
  auto& r = layoutRegistry();
  std::lock_guard lock(r.mutex);
  return r.builders.count(name) != 0;
}

LayoutLoad LayoutResources::load(const std::string& name, const std::shared_ptr<Responder>& owner) {
  Builder builder;
  {
    auto& r = layoutRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.builders.find(name);
    if (it == r.builders.end()) return {};
    // Copied so that it can still run if the name is replaced or erased once the lock is released.
    builder = it->second;
  }
  // Outside the lock: a layout may load others while it builds.
  LayoutLoad result = builder(owner);
  // With nulls dropped, first and last give null just when the list is empty.
  std::erase_if(result.topLevelObjects, [](const auto& v) { return !v; });
  return result;
}

}  // namespace qf::uikit
