/*
 * Holds one process-wide instance for each of three partner interfaces, each in a slot with its
 * own mutex; installed() gives null until install() has been called, so a caller has to check the
 * pointer.
 */
#include "platform/partners/RemoteNotificationService.h"

#include <mutex>

namespace qf::platform::partners {
namespace {

// One installed instance per interface; absent by default.
template <typename T>
struct Slot {
  std::mutex mutex;
  std::shared_ptr<T> value;
  std::shared_ptr<T> get() {
    std::lock_guard lock(mutex);
    return value;
  }
  void set(std::shared_ptr<T> v) {
    std::lock_guard lock(mutex);
    // The previous instance may lose its last reference here while the lock is held, so its
    // destructor must not call the same slot.
    value = std::move(v);
  }
};

Slot<RemoteNotificationService> gService;
Slot<UserNotificationCenter> gCentre;
Slot<CrashReporter> gReporter;

}  // namespace

std::shared_ptr<RemoteNotificationService> RemoteNotificationService::installed() { return gService.get(); }
void RemoteNotificationService::install(std::shared_ptr<RemoteNotificationService> s) { gService.set(std::move(s)); }
std::shared_ptr<UserNotificationCenter> UserNotificationCenter::installed() { return gCentre.get(); }
void UserNotificationCenter::install(std::shared_ptr<UserNotificationCenter> c) { gCentre.set(std::move(c)); }
std::shared_ptr<CrashReporter> CrashReporter::installed() { return gReporter.get(); }
void CrashReporter::install(std::shared_ptr<CrashReporter> r) { gReporter.set(std::move(r)); }

}  // namespace qf::platform::partners
