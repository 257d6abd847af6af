/*
 * Registers the promotion routes from an initializer that runs once at load, without an explicit
 * call.
 */
#include "shell/routing/ZQRPromotionConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

[[maybe_unused]] const bool registeredZQRPromotionConnector = [] {
  ZQBusMediator::shared().registerConnector(ZQRPromotionConnector::shared());
  return true;
}();

}  // namespace
}  // namespace qf::shell
