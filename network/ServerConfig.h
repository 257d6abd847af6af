#pragma once

#include <memory>
#include <string>

namespace qf::network {

// The environment readers the network layer needs. The shell's environment
// constants implement it later; the default reads AppSettings.
struct ServerConfig {
  virtual ~ServerConfig() = default;
  // Host (optionally with port) of the REST backend of the configured environment.
  virtual std::string restServerURL() const;
  // Host of the web pages of the configured environment.
  virtual std::string h5ServerURL() const;
  // Whether requests go over https with certificate pinning.
  virtual bool boolAuthSslCertificate() const;
  // Environment: 0 development, 1 test, 2 pre-production, 3 production.
  virtual int config() const;
};

// Installs the app's configuration; nullptr restores the AppSettings default.
void setServerConfig(std::shared_ptr<ServerConfig> config);
ServerConfig& serverConfig();

}  // namespace qf::network
