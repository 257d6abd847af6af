#pragma once

#include <memory>
#include <string>

namespace qf::network {

// What the network layer needs to know about the signed-in user. The session
// subsystem sits above this layer, so it implements this interface and the app
// installs it; until then the base class answers "logged out".
struct SessionSource {
  virtual ~SessionSource() = default;
  virtual bool isUserLogin() const;
  virtual std::string ssoToken() const;
  virtual std::string userId() const;
};

// Installs the app's session; nullptr restores the logged-out default.
void setSessionSource(std::shared_ptr<SessionSource> source);
SessionSource& sessionSource();

}  // namespace qf::network
