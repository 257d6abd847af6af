/*
 * Counts removal requests under one mutex, on a single instance made at first use and never
 * destroyed, so references to it stay valid.
 */
#include "platform/web/URLCache.h"

#include <mutex>

namespace qf::uikit {
namespace {

std::mutex gUrlCacheMutex;

}  // namespace

URLCache& URLCache::shared() {
  static auto* cache = new URLCache();
  return *cache;
}

void URLCache::removeAllCachedResponses() {
  std::lock_guard<std::mutex> lock(gUrlCacheMutex);
  ++removeAll_;
}

size_t URLCache::removeAllCount() const {
  std::lock_guard<std::mutex> lock(gUrlCacheMutex);
  return removeAll_;
}

}  // namespace qf::uikit
