#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qf::uikit {
class NavigationController;
class ViewController;
}  // namespace qf::uikit

namespace qf::shell {

// How a routed page is shown. Number values (any arithmetic type) count;
// a value of another type takes the default.
using RouteRule = std::map<std::string, std::any>;

// The controller to show the page from: a std::shared_ptr<uikit::ViewController>.
inline constexpr const char* ZQRouteViewController = "ZQRouteViewController";
// The tab to select first; negative (the default, -1) switches nothing.
inline constexpr const char* ZQRouteNavigationIndex = "ZQRouteNavigationIndex";
// 0 or 1 push (the default), 2 present, 3 pop to the page; others show nothing.
inline constexpr const char* kZQRouteType = "kZQRouteType";
// 1: the page hides the tab bar when pushed (default -1).
inline constexpr const char* kZQRouteHiddenKey = "kZQRouteHiddenKey";

// Shows pages the route table made: switches tabs when the rule asks, reuses
// a page of the same class already on screen or lower in the stack, then
// pushes, presents or pops to the page. Main thread only.
class ZQBusNavigator {
 public:
  // Answers true to take the page over; nothing else happens then.
  using RouteBlock = std::function<bool(const std::shared_ptr<uikit::ViewController>& page, const RouteRule& rule)>;
  static constexpr double kDelay = 0.01;

  static ZQBusNavigator& sharedNavigator();

  void hookShowURLController(const std::shared_ptr<uikit::ViewController>& page, const RouteRule& rule);
  void setHookRouteBlock(RouteBlock block) { routeBlock = std::move(block); }
  void showURLController(const std::shared_ptr<uikit::ViewController>& page, const RouteRule& rule);
  void showURLController(const std::shared_ptr<uikit::ViewController>& page,
                         const std::shared_ptr<uikit::ViewController>& base, long long mode, long long hidden);
  void showURLController(const std::shared_ptr<uikit::ViewController>& page, long long navigationIndex, long long mode,
                         long long hidden);
  void pushViewController(const std::shared_ptr<uikit::ViewController>& page,
                          const std::shared_ptr<uikit::ViewController>& base);
  void presentViewController(const std::shared_ptr<uikit::ViewController>& page,
                             const std::shared_ptr<uikit::ViewController>& base, bool isCurrentRoot);
  void popToController(const std::shared_ptr<uikit::ViewController>& page,
                       const std::shared_ptr<uikit::ViewController>& base);
  bool popToCustomViewController(const std::shared_ptr<uikit::ViewController>& page,
                                 const std::shared_ptr<uikit::NavigationController>& nav);
  // The first page from the bottom of the current tab's stack whose class is
  // exactly the page's.
  std::shared_ptr<uikit::ViewController> getStackController(const std::shared_ptr<uikit::ViewController>& page) const;
  // The visible page, following what pages present.
  std::shared_ptr<uikit::ViewController> topViewController() const;

  RouteBlock routeBlock;
};

}  // namespace qf::shell
