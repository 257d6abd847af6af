#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::uikit {
class ViewController;
}

namespace qf::shell {

// Resolves route URLs of the app's schemes ("qorfinity://MessageNews/Detail")
// or bare route paths to pages: the connector registered for the path makes
// the page, which gets its route parameters and goes to the navigator.
//
// Routes live in a trie of path components; a component "$name" matches any
// component and binds it as "name" (a literal child always wins, and among
// several "$" children the first registered does).
class ZQBusMediator {
 public:
  static constexpr const char* kRouteUrlKey = ":routeUrl";
  static constexpr const char* kConnectorKey = ":connector";
  static constexpr const char* kAcceleratorKey = ":accelerator";

  static ZQBusMediator& shared();
  ZQBusMediator();
  ~ZQBusMediator();
  ZQBusMediator(const ZQBusMediator&) = delete;
  ZQBusMediator& operator=(const ZQBusMediator&) = delete;

  // Enters every route of the connector; nothing for none.
  void registerConnector(const std::shared_ptr<ZQConnectorProtocol>& connector);
  bool canRouteURL(std::string_view url) const;
  // True when a page was made (and handed to the navigator with the rule).
  bool routeURL(std::string_view url, const RouteRule& rule);
  bool routeURL(std::string_view url, const RouteRule& rule, const RouteParams& extra);
  std::shared_ptr<uikit::ViewController> controllerForURL(std::string_view url);
  std::shared_ptr<uikit::ViewController> controllerForURL(std::string_view url, const RouteParams& extra);

  // The decoded, non-empty path components up to a component that starts
  // with "?"; nothing when an escape does not decode to UTF-8 text.
  static std::optional<std::vector<std::string>> pathComponentsFromRoute(std::string_view route);
  // The URL without "<scheme>:/" for the first app scheme it starts with,
  // else unchanged. Too short to hold "<scheme>:/" gives "".
  std::string stringFromFilterAppUrlScheme(std::string_view url) const;
  // The first scheme of each of the bundle's URL types, in order.
  std::vector<std::string> appUrlSchemes() const;
  // Registering a pattern again replaces its connector and accelerator.
  void mapRoute(std::string_view pattern, const std::shared_ptr<ZQConnectorProtocol>& connector, long long accelerator);
  std::optional<RouteParams> paramsInRoute(std::string_view url) const;

 private:
  struct Node;
  std::recursive_mutex mutex_;
  std::unique_ptr<Node> routes_;
};

}  // namespace qf::shell
