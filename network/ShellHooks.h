#pragma once

#include <memory>

namespace qf::uikit {
class View;
class ViewController;
class Window;
}  // namespace qf::uikit

namespace qf::network {

// A page that draws its own top bar instead of the navigation bar. The shell's
// pages implement it; a page that does not counts as "not hidden".
class ZQRPageParam {
 public:
  virtual ~ZQRPageParam() = default;
  virtual bool navHiden() const = 0;
};

// The retry hook of a page that shows request states: it sends its request
// again when the user taps the no-network view.
class ZQRNetWorkRetry {
 public:
  virtual ~ZQRNetWorkRetry() = default;
  virtual void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) = 0;
};

// What the shell offers the network layer; the app installs its own.
struct ShellHooks {
  virtual ~ShellHooks() = default;
  // The application delegate's window. The default is the application's
  // lowest visible normal-level window, else the key window.
  virtual std::shared_ptr<uikit::Window> appWindow() const;
  // The root view controller of the app window.
  virtual std::shared_ptr<uikit::ViewController> rootViewController() const;
};

void setShellHooks(std::shared_ptr<ShellHooks> hooks);
ShellHooks& shellHooks();

// The page flag of any controller (false for one that does not say).
bool navHiden(const uikit::ViewController* controller);
// Runs the controller's retry hook with the view; false when it has none.
bool performRetry(const std::shared_ptr<uikit::ViewController>& controller, const std::shared_ptr<uikit::View>& view);

}  // namespace qf::network
