#pragma once

#include <memory>
#include <string>

namespace qf::network {

// The access gate's logout road as the shared error handler needs it. The
// session subsystem implements it and the app installs it; the default does
// nothing (no session to end).
struct SessionGate {
  virtual ~SessionGate() = default;
  // Closes the gesture-password page when one shows.
  virtual void disGesVc() {}
  // Ends the account session; the gate then asks for a new login.
  virtual void logOut() {}
};

void setSessionGate(std::shared_ptr<SessionGate> gate);
SessionGate& sessionGate();

}  // namespace qf::network
