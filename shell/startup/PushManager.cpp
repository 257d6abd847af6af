/*
 * Forwards tag and alias changes to the push service, keeping no record of them here.
 */
#include "shell/startup/PushManager.h"

#include "platform/partners/RemoteNotificationService.h"

namespace qf::shell {
namespace {

using platform::partners::RemoteNotificationService;

// The service is looked up on each call, so one installed later is used from then on; calls made
// before that are dropped, not queued.
template <typename F>
void withService(F&& call) {
  if (auto service = RemoteNotificationService::installed()) call(*service);
}

}  // namespace

PushManager& PushManager::SharPushManager() {
  static PushManager manager;
  return manager;
}

void PushManager::addTag(const std::string& tag) {
  withService([&](RemoteNotificationService& s) { s.addTag(tag); });
}
void PushManager::removeTag(const std::string& tag) {
  withService([&](RemoteNotificationService& s) { s.removeTag(tag); });
}
void PushManager::resetTags(const std::string&) {
  // The argument is ignored and all tags are removed.
  withService([](RemoteNotificationService& s) { s.removeAllTags(); });
}
void PushManager::addAlias(const std::string& alias) {
  // Adding and removing use the same alias type, so a removal addresses the alias that was added.
  withService([&](RemoteNotificationService& s) { s.addAlias(alias, kAliasType); });
}
void PushManager::removeAlias(const std::string& alias) {
  withService([&](RemoteNotificationService& s) { s.removeAlias(alias, kAliasType); });
}

}  // namespace qf::shell
