/*
 * Keeps one process-wide, mutex-guarded table from objects to closures, with weak keys that do not
 * prolong an object's life.
 */
#include "foundation/NSObjectBlockParam.h"

#include <map>
#include <mutex>

namespace qf::foundation {

namespace {

struct Slots {
  std::mutex mutex;
  // Keyed by ownership, so a new object at a freed address never sees an old closure.
  std::map<std::weak_ptr<const void>, ZQRInfoBlock, std::owner_less<std::weak_ptr<const void>>> blocks;

  // The caller must hold the mutex.
  void pruneLocked() {
    for (auto it = blocks.begin(); it != blocks.end();) it = it->first.expired() ? blocks.erase(it) : std::next(it);
  }
};

Slots& slots() {
  static Slots s;
  return s;
}

}  // namespace

void setZqr_info_block(const std::shared_ptr<const void>& object, ZQRInfoBlock block) {
  if (!object) return;
  auto& s = slots();
  std::lock_guard lock(s.mutex);
  // Dead entries are swept only here, so a closure and its captures can outlive the object until
  // the next store.
  s.pruneLocked();
  if (block)
    s.blocks[object] = std::move(block);
  else
    s.blocks.erase(object);
}

ZQRInfoBlock zqr_info_block(const std::shared_ptr<const void>& object) {
  if (!object) return {};
  auto& s = slots();
  std::lock_guard lock(s.mutex);
  auto it = s.blocks.find(object);
  // Returns a copy, so the caller can run it after the lock is released.
  return it == s.blocks.end() ? ZQRInfoBlock{} : it->second;
}

}  // namespace qf::foundation
