/*
 * Holds the process-wide share service under a mutex; the pointer from installed() keeps its
 * object alive even after install() replaces it.
 */
#include "platform/partners/ShareService.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gShareMutex;
std::shared_ptr<ShareService> gShareService;  // absent
}  // namespace

std::shared_ptr<ShareService> ShareService::installed() {
  std::lock_guard lock(gShareMutex);
  return gShareService;
}

void ShareService::install(std::shared_ptr<ShareService> service) {
  std::lock_guard lock(gShareMutex);
  gShareService = std::move(service);
}

}  // namespace qf::platform::partners
