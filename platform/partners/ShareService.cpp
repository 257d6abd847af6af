#include "platform/partners/ShareService.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gMutex;
std::shared_ptr<ShareService> gService;  // absent
}  // namespace

std::shared_ptr<ShareService> ShareService::installed() {
  std::lock_guard lock(gMutex);
  return gService;
}

void ShareService::install(std::shared_ptr<ShareService> service) {
  std::lock_guard lock(gMutex);
  gService = std::move(service);
}

}  // namespace qf::platform::partners
