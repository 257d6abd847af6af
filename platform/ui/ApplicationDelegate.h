#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qf::uikit {

class Application;

// The app's entry points for the life cycle.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const nlohmann::json& launchOptions) { return true; }
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void didBecomeActive(Application&) {}
  virtual void willTerminate(Application&) {}
  // A URL opened by another app; false when not handled.
  virtual bool openURL(Application&, const std::string& url, const nlohmann::json& options) { return false; }
};

}  // namespace qf::uikit
