#pragma once

#include <memory>
#include <string>

namespace qf::uikit {
class View;
class ViewController;
}  // namespace qf::uikit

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
  // Registers a page or a popup box to be closed when the user logs out
  // (a box that is a LogoutHidable is hidden through it).
  // The gate keeps each weakly; registering the same object again changes
  // nothing. The default keeps nothing.
  virtual void addHashVc(const std::shared_ptr<uikit::ViewController>& page) {}
  virtual void addHashVc(const std::shared_ptr<uikit::View>& box) {}
};

// A view registered through addHashVc's box overload that the logout sweep
// puts away itself: the sweep calls hiden, and the view goes without
// running anything it would run had the person closed it.
struct LogoutHidable {
  virtual ~LogoutHidable() = default;
  virtual void hiden() = 0;
};

void setSessionGate(std::shared_ptr<SessionGate> gate);
SessionGate& sessionGate();

}  // namespace qf::network
