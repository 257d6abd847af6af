/*
 * A namespace-scope initializer passes the connector singleton to the mediator as the program
 * loads.
 */
#include "shell/routing/ZQRWealthConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

[[maybe_unused]] const bool registeredZQRWealthConnector = [] {
  ZQBusMediator::shared().registerConnector(ZQRWealthConnector::shared());
  return true;
}();

}  // namespace
}  // namespace qf::shell
