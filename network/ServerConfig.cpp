#include "network/ServerConfig.h"

#include <mutex>

#include "platform/settings/AppSettings.h"

namespace qf::network {

namespace {

std::string hostOfEnvironment(const platform::AppSettings& settings) {
    switch (settings.environment) {
        case 0: return settings.hosts.development;
        case 1: return settings.hosts.test;
        case 2: return settings.hosts.preProduction;
        case 3: return settings.hosts.production;
        default: return {};
    }
}

}  // namespace

// Each environment has one host serving both the REST backend and the web pages.
std::string ServerConfig::restServerURL() const { return hostOfEnvironment(platform::AppSettings::shared()); }
std::string ServerConfig::h5ServerURL() const { return hostOfEnvironment(platform::AppSettings::shared()); }
bool ServerConfig::boolAuthSslCertificate() const { return platform::AppSettings::shared().https; }
int ServerConfig::config() const { return platform::AppSettings::shared().environment; }

namespace {

std::mutex& configMutex() {
    static std::mutex m;
    return m;
}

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
