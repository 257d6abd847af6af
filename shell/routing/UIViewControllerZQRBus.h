#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qf::uikit {
class ViewController;
}

namespace qf::shell {

// Route parameters: ":routeUrl", bound "$" components and query pairs
// (texts), ":connector" (std::shared_ptr<ZQConnectorProtocol>),
// ":accelerator" (long long) and whatever the caller passed.
using RouteParams = std::map<std::string, std::any>;

// The route parameters kept with any view controller for its lifetime.
void setRouteParams(const std::shared_ptr<uikit::ViewController>& controller, RouteParams params);
// Empty for a controller that was never routed.
RouteParams routeParams(const std::shared_ptr<const uikit::ViewController>& controller);

// A text parameter: a std::string or a C string; nothing for any other type.
std::optional<std::string> routeText(const RouteParams& params, const std::string& key);

// A routed page already on screen that takes new parameters in place of
// being shown again.
class ZQRRouteRefresh {
 public:
  virtual ~ZQRRouteRefresh() = default;
  virtual void refresh(const RouteParams& params) = 0;
};

}  // namespace qf::shell
