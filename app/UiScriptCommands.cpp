// Script commands that act on the screen as a person would, and the screen
// section of `dump`, through the UI toolkit's screen driver.

#include <numeric>
#include <ostream>

#include "app/LaunchHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/driver/ScreenDriver.h"

namespace qf::app {
namespace {

using uikit::driver::DriverResult;
using uikit::driver::ScreenDriver;

// Words after the command form one text, so that quotes are optional.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) {
    text += text.empty() ? "" : " ";
    text += a;
  }
  return text;
}

std::optional<std::string> outcome(const DriverResult& r) {
  if (r) return std::nullopt;
  return r.error;
}

const LaunchHooks::Registrar kUiCommands([] {
  registerScriptCommand("tap", "tap TEXT|#ID", [](const std::vector<std::string>& args, ScriptContext&) {
    if (args.empty()) return std::optional<std::string>("tap needs the text shown on what to tap");
    const std::string target = joined(args);
    if (target.size() > 1 && target[0] == '#') {
      // By accessibility identifier: views that show no text (the guide's button).
      auto found = ScreenDriver::findByAccessibilityId(target.substr(1));
      if (found.empty()) return std::optional<std::string>("nothing on screen has the identifier " + target);
      return outcome(ScreenDriver::tapView(found.front()));
    }
    return outcome(ScreenDriver::tap(target));
  });
  registerScriptCommand("type", "type TEXT", [](const std::vector<std::string>& args, ScriptContext&) {
    if (args.empty()) return std::optional<std::string>("type needs a text");
    return outcome(ScreenDriver::type(joined(args)));
  });
  registerScriptCommand("back", "back", [](const std::vector<std::string>& args, ScriptContext&) {
    if (!args.empty()) return std::optional<std::string>("back takes no argument");
    return outcome(ScreenDriver::back());
  });
  registerScriptCommand("alert", "alert TITLE", [](const std::vector<std::string>& args, ScriptContext&) {
    if (args.empty()) return std::optional<std::string>("alert needs the title of the button to tap");
    return outcome(ScreenDriver::tapAlertButton(joined(args)));
  });
  LaunchHooks::registerDumpSection(100, "screen", [](std::ostream& out) {
    if (uikit::Application::shared().visibleWindows().empty()) {
      out << "(no window on screen)\n";
      return;
    }
    out << ScreenDriver::dump();
  });
});

}  // namespace
}  // namespace qf::app
