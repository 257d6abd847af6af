/*
 * Answers the network layer's environment questions through one replaceable object behind a mutex.
 * The base class asks the shared AppSettings at each call and keeps no copy, so a changed setting
 * shows at the next call.
 */
#include "network/ServerConfig.h"

#include <mutex>

#include "platform/settings/AppSettings.h"

namespace qf::network {

std::string ServerConfig::restServerURL() const { return platform::AppSettings::shared().restHost(); }
std::string ServerConfig::h5ServerURL() const { return platform::AppSettings::shared().webHost(); }
bool ServerConfig::boolAuthSslCertificate() const { return platform::AppSettings::shared().https; }
int ServerConfig::config() const { return platform::AppSettings::shared().environment; }

namespace {

std::mutex& configMutex() {
  static std::mutex m;
  return m;
}

// Built on first use, so it does not depend on the start-up order of other files; touch it only
// with configMutex held.
std::shared_ptr<ServerConfig>& installedConfig() {
  static std::shared_ptr<ServerConfig> config = std::make_shared<ServerConfig>();
  return config;
}

}  // namespace

void setServerConfig(std::shared_ptr<ServerConfig> config) {
  std::lock_guard lock(configMutex());
  installedConfig() = config ? std::move(config) : std::make_shared<ServerConfig>();
}

ServerConfig& serverConfig() {
  std::lock_guard lock(configMutex());
  return *installedConfig();
}

}  // namespace qf::network
