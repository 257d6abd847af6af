// The client's own start: the application delegate brings the services, the
// window, the tabs and the start-up screens up, and the script commands that
// drive the application as the phone's system would.

#include <ostream>
#include <sstream>

#include "app/IdleWait.h"
#include "app/LaunchHooks.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Application.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/startup/AppDelegate.h"

namespace qf::app {
namespace {

using Args = std::vector<std::string>;
using Failure = std::optional<std::string>;

// Null when there is no delegate or it is of another class, so callers must check before use.
std::shared_ptr<shell::AppDelegate> appDelegate() {
  return std::dynamic_pointer_cast<shell::AppDelegate>(uikit::Application::shared().delegate());
}

// Both halves must be consumed entirely. "10,20.5" gives (10, 20.5); "1,2,3" is refused because
// the second half is "2,3" and stod stops after one of its three characters. An empty or
// out-of-range number makes stod throw, which also ends as no point.
std::optional<uikit::Point> parsePoint(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  try {
    size_t used = 0;
    const double x = std::stod(text.substr(0, comma), &used);
    if (used != comma) return std::nullopt;
    const std::string rest = text.substr(comma + 1);
    const double y = std::stod(rest, &used);
    if (used != rest.size()) return std::nullopt;
    return uikit::Point{x, y};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Parses every point before touching the screen, so a bad third point cannot leave a half-finished
// gesture behind.
Failure drag(const Args& args, ScriptContext& context) {
  if (args.size() < 2) return context.usageError("drag needs at least two points");
  std::vector<uikit::Point> points;
  for (const auto& a : args) {
    auto p = parsePoint(a);
    if (!p) return context.usageError("not a point: \"" + a + "\"");
    points.push_back(*p);
  }
  auto windows = uikit::Application::shared().visibleWindows();
  if (windows.empty()) return std::string("no window on screen");
  auto window = windows.back();
  if (!uikit::TouchInjector::began(window, points.front())) return std::string("nothing takes a touch there");
  // The first point was spent on began. With three points the window gets began at the first,
  // moved at the second and third, then ended at the third again.
  for (size_t i = 1; i < points.size(); ++i) uikit::TouchInjector::moved(window, points[i]);
  uikit::TouchInjector::ended(window, points.back());
  return std::nullopt;
}

const LaunchHooks::Registrar kStartUp([] {
  LaunchHooks::registerStartupStep(90, "application start-up", [](const LaunchContext&) -> Failure {
    auto& application = uikit::Application::shared();
    // The delegate has to be in place before launch, as it brings up the services and the window.
    // It is also what terminateApplication looks for at the end of a run.
    application.setDelegate(std::make_shared<shell::AppDelegate>());
    application.launch();
    application.becomeActive();
    return std::nullopt;
  });

  registerScriptCommand("idle", "idle", [](const Args& args, ScriptContext& context) -> Failure {
    if (!args.empty()) return context.usageError("idle takes no argument");
    return IdleWait::run();
  });
  // A URL nobody routes prints NO and is not a failure, so the script goes on. One that contains
  // blanks must be quoted to arrive as a single word.
  registerScriptCommand("route", "route URL", [](const Args& args, ScriptContext& context) -> Failure {
    if (args.size() != 1) return context.usageError("route needs one URL");
    const bool routed =
        shell::ZQBusMediator::shared().routeURL(args[0], shell::RouteRule{{shell::kZQRouteHiddenKey, 1}});
    context.out << (routed ? "YES" : "NO") << "\n";
    return std::nullopt;
  });
  // Works on the raw text because word splitting drops quotes: {"a":1} would arrive as {a:1},
  // which is no longer JSON.
  registerScriptCommand("notify", "notify JSON", [](const Args&, ScriptContext& context) -> Failure {
    // An over-deep payload is what a hostile sender would push, not a script
    // mistake: the client drops it with the delegate's own words and goes on.
    if (platform::BoundedJson::nestedTooDeeply(context.rawArguments)) {
      platform::Runtime::report(platform::Runtime::Severity::Warning,
                                "remote notification: the payload is nested deeper than " +
                                    std::to_string(platform::BoundedJson::kMaxDepth) + " levels; ignored");
      return std::nullopt;
    }
    auto payload = platform::BoundedJson::parse(context.rawArguments);
    // Text that does not parse and valid JSON of another kind, such as [1], are both refused as
    // wrong arguments.
    if (!payload || !payload->is_object()) return context.usageError("not a JSON object");
    auto app = appDelegate();
    if (!app) return std::string("the application has not started");
    app->didReceiveRemoteNotification(uikit::Application::shared(), *payload);
    return std::nullopt;
  });
  // As with route, NO is an answer for the script's reader and does not fail the line.
  registerScriptCommand("open", "open URL", [](const Args& args, ScriptContext& context) -> Failure {
    if (args.size() != 1) return context.usageError("open needs one URL");
    context.out << (uikit::Application::shared().handleOpenURL(args[0]) ? "YES" : "NO") << "\n";
    return std::nullopt;
  });
  registerScriptCommand("background", "background", [](const Args& args, ScriptContext& context) -> Failure {
    if (!args.empty()) return context.usageError("background takes no argument");
    auto& application = uikit::Application::shared();
    // The application stops being active before it enters the background; foreground goes back
    // through the same two states in reverse order.
    application.resignActive();
    application.enterBackground();
    return std::nullopt;
  });
  registerScriptCommand("foreground", "foreground", [](const Args& args, ScriptContext& context) -> Failure {
    if (!args.empty()) return context.usageError("foreground takes no argument");
    auto& application = uikit::Application::shared();
    application.enterForeground();
    application.becomeActive();
    return std::nullopt;
  });
  // Each point is one word, so no blank may stand beside its comma: drag 10,200 10,50 has two
  // points, while "10, 200" without quotes splits into two words that are not points.
  registerScriptCommand("drag", "drag X,Y X,Y [X,Y...]",
                        [](const Args& args, ScriptContext& context) -> Failure { return drag(args, context); });
});

}  // namespace
}  // namespace qf::app
