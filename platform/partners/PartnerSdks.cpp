/*
 * Keeps one process-wide set of SDK pointers, read and replaced whole under a mutex.
 */
#include "platform/partners/PartnerSdks.h"

#include <mutex>

namespace qf::platform::partners {
namespace {
std::mutex gPartnersMutex;
PartnerSdks::Set gSet;  // all absent
}  // namespace

// Later installs do not change a returned copy.
PartnerSdks::Set PartnerSdks::installed() {
  std::lock_guard<std::mutex> lock(gPartnersMutex);
  return gSet;
}

void PartnerSdks::install(Set sdks) {
  std::lock_guard<std::mutex> lock(gPartnersMutex);
  gSet = std::move(sdks);
}

}  // namespace qf::platform::partners
