/*
 * Maps URLs to pages through a tree with one node per path component. Connectors register
 * patterns, and each pattern's last node holds the connector and its accelerator. For a URL, the
 * scheme is cut off, the path is matched against the tree, and bound components and query pairs
 * are gathered as parameters. The connector then creates the page, the parameters are stored with
 * it, and routeURL hands it to the navigator. Connectors must therefore be registered before their
 * URLs are routed.
 */
#include "shell/routing/ZQBusMediator.h"

#include "platform/runtime/Bundle.h"
#include "platform/ui/ViewController.h"

namespace qf::shell {

struct ZQBusMediator::Node {
  // Insertion order, so that the first registered "$" child wins.
  std::vector<std::pair<std::string, std::unique_ptr<Node>>> children;
  // Null on a node that is only a step towards longer patterns; such a path does not route.
  std::shared_ptr<ZQConnectorProtocol> connector;
  long long accelerator = 0;

  Node* child(std::string_view key) const {
    for (const auto& [k, n] : children)
      if (k == key) return n.get();
    return nullptr;
  }
  Node& childOrNew(const std::string& key) {
    if (auto* n = child(key)) return *n;
    // Each node is allocated separately, so Node pointers stay valid when the vector grows.
    children.emplace_back(key, std::make_unique<Node>());
    return *children.back().second;
  }
};

namespace {

// These names are parameter keys that the mediator fills itself, so no path component may use
// them.
bool isReserved(std::string_view component) {
  return component == ZQBusMediator::kConnectorKey || component == ZQBusMediator::kAcceleratorKey;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lead byte fixes how many continuation bytes of the form 10xxxxxx must follow: E4 BD A0
// passes, as E4 calls for two. C0, C1 and bytes above F4 cannot start a character.
bool isUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80)
      extra = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      extra = 1;
    else if ((c >> 4) == 0xE)
      extra = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      extra = 3;
    else
      return false;
    // Rejects a sequence cut off by the end of the text, such as E4 BD alone.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += extra + 1;
  }
  return true;
}

// Strict: a "%" not followed by two hex digits, or bytes that are not UTF-8
// text, give nothing.
std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    // Both digits must exist: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Checked on the whole result, because one character may be spread over several escapes.
  if (!isUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace

ZQBusMediator& ZQBusMediator::shared() {
  static ZQBusMediator mediator;
  return mediator;
}

ZQBusMediator::ZQBusMediator() : routes_(std::make_unique<Node>()) {}
// Defined here, where Node is complete, because destroying the unique_ptr needs the full type.
ZQBusMediator::~ZQBusMediator() = default;

void ZQBusMediator::registerConnector(const std::shared_ptr<ZQConnectorProtocol>& connector) {
  if (!connector) return;
  std::lock_guard lock(mutex_);
  for (const auto& [pattern, accelerator] : connector->supportURLs()) mapRoute(pattern, connector, accelerator);
}

// Only matches the URL. The connector may still create no page, so routeURL can return false after
// this returns true.
bool ZQBusMediator::canRouteURL(std::string_view url) const { return paramsInRoute(url).has_value(); }

bool ZQBusMediator::routeURL(std::string_view url, const RouteRule& rule) { return routeURL(url, rule, {}); }

bool ZQBusMediator::routeURL(std::string_view url, const RouteRule& rule, const RouteParams& extra) {
  auto page = controllerForURL(url, extra);
  if (!page) return false;
  ZQBusNavigator::sharedNavigator().hookShowURLController(page, rule);
  return true;
}

std::shared_ptr<uikit::ViewController> ZQBusMediator::controllerForURL(std::string_view url) {
  return controllerForURL(url, {});
}

std::shared_ptr<uikit::ViewController> ZQBusMediator::controllerForURL(std::string_view url, const RouteParams& extra) {
  if (url.empty()) return nullptr;
  auto params = paramsInRoute(url);
  if (!params) return nullptr;
  // Both are read before the extra values are merged, so a caller's entry under the same key
  // cannot change which connector runs or make the cast throw.
  auto connector = std::any_cast<std::shared_ptr<ZQConnectorProtocol>>((*params)[kConnectorKey]);
  auto accelerator = std::any_cast<long long>((*params)[kAcceleratorKey]);
  for (const auto& [key, value] : extra) (*params)[key] = value;
  auto page =
      std::dynamic_pointer_cast<uikit::ViewController>(connector->createViewControllerWithAccelerator(accelerator));
  if (!page) return nullptr;
  // Stored only after creation, so the page cannot read its parameters while it is being
  // constructed.
  setRouteParams(page, std::move(*params));
  return page;
}

// Splits before decoding, so "%2F" stays inside its component. Empty pieces vanish: "/a//b/" gives
// a and b. One bad escape rejects the whole route.
std::optional<std::vector<std::string>> ZQBusMediator::pathComponentsFromRoute(std::string_view route) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= route.size()) {
    size_t end = route.find('/', start);
    if (end == std::string_view::npos) end = route.size();
    auto raw = route.substr(start, end - start);
    start = end + 1;
    if (raw.empty()) continue;
    // The query is cut off only where "?" opens a piece, as in "/fund/?id=7". In "/fund?id=7" the
    // component is "fund?id=7".
    if (raw.front() == '?') break;
    auto decoded = percentDecode(raw);
    if (!decoded) return std::nullopt;
    if (!decoded->empty()) components.push_back(std::move(*decoded));
  }
  return components;
}

std::string ZQBusMediator::stringFromFilterAppUrlScheme(std::string_view url) const {
  for (const auto& scheme : appUrlSchemes()) {
    if (scheme.empty() || url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme ||
        url[scheme.size()] != ':')
      continue;
    // Past "<scheme>:/", keeping the path's leading "/".
    const size_t from = scheme.size() + 2;
    return from <= url.size() ? std::string(url.substr(from)) : std::string();
  }
  return std::string(url);
}

std::vector<std::string> ZQBusMediator::appUrlSchemes() const { return platform::Bundle::main().urlSchemes(); }

void ZQBusMediator::mapRoute(std::string_view pattern, const std::shared_ptr<ZQConnectorProtocol>& connector,
                             long long accelerator) {
  auto components = pathComponentsFromRoute(pattern);
  if (!components || !connector) return;
  // Checked before the tree is touched, so a rejected pattern leaves no nodes behind.
  for (const auto& c : *components)
    if (isReserved(c)) return;
  std::lock_guard lock(mutex_);
  Node* node = routes_.get();
  for (const auto& c : *components) node = &node->childOrNew(c);
  // Registering the same pattern again replaces the earlier connector and accelerator.
  node->connector = connector;
  node->accelerator = accelerator;
}

std::optional<RouteParams> ZQBusMediator::paramsInRoute(std::string_view url) const {
  RouteParams params;
  const std::string route = stringFromFilterAppUrlScheme(url);
  if (route.empty()) return std::nullopt;
  params[kRouteUrlKey] = route;
  auto components = pathComponentsFromRoute(route);
  if (!components) return std::nullopt;

  const Node* node = routes_.get();
  for (const auto& component : *components) {
    if (isReserved(component)) return std::nullopt;
    // A literal child wins over a "$" child, and the walk never goes back. With "/fund/list" and
    // "/fund/$id/buy" registered, "/fund/list/buy" finds nothing.
    if (const Node* literal = node->child(component)) {
      node = literal;
      continue;
    }
    const Node* bound = nullptr;
    for (const auto& [key, child] : node->children) {
      if (!key.empty() && key.front() == '$') {
        // For the pattern "/fund/$id", the URL path "/fund/7" stores "7" under "id".
        params[key.substr(1)] = component;
        bound = child.get();
        break;
      }
    }
    if (!bound) return std::nullopt;
    node = bound;
  }
  if (!node->connector) return std::nullopt;

  if (auto q = url.find('?'); q != std::string_view::npos && q + 1 < url.size()) {
    std::string_view query = url.substr(q + 1);
    size_t start = 0;
    while (start <= query.size()) {
      size_t end = query.find('&', start);
      if (end == std::string_view::npos) end = query.size();
      auto part = query.substr(start, end - start);
      start = end + 1;
      auto eq = part.find('=');
      if (eq == std::string_view::npos) continue;
      auto value = part.substr(eq + 1);
      // Ends the value at a second "=", so "a=1=2" gives "1". Query values are not
      // percent-decoded, unlike path components. A pair overwrites a bound component or an earlier
      // pair of the same name.
      value = value.substr(0, value.find('='));
      params[std::string(part.substr(0, eq))] = std::string(value);
    }
  }
  // Written last, so a query pair with one of these names cannot replace them and controllerForURL
  // finds the types it casts to.
  params[kConnectorKey] = node->connector;
  params[kAcceleratorKey] = node->accelerator;
  return params;
}

}  // namespace qf::shell
