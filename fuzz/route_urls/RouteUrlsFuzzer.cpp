// A route URL as a link, a push or another app hands it over: the route
// table strips the app scheme, splits and decodes the path, matches it
// against the registered routes (the real ones, and one with a bound
// component) and reads the query. No page is made.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSandbox.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQRWealthConnector.h"

using qf::shell::ZQBusMediator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  static const bool bound = [] {
    ZQBusMediator::shared().mapRoute("Fuzz/$id/Detail", qf::shell::ZQRWealthConnector::shared(), 7);
    return true;
  }();
  (void)bound;
  const std::string url(qf::fuzz::textOf(data, size));
  auto& mediator = ZQBusMediator::shared();
  const std::string route = mediator.stringFromFilterAppUrlScheme(url);
  (void)ZQBusMediator::pathComponentsFromRoute(route);
  (void)mediator.paramsInRoute(url);
  (void)mediator.canRouteURL(route);
  return 0;
}
