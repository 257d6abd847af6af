/*
 * Hands the shared connector to the mediator during static initialization; the constant exists
 * only to run that lambda.
 */
#include "shell/routing/ZQRMessageNewsConnector.h"

#include "shell/routing/ZQBusMediator.h"

namespace qf::shell {
namespace {

[[maybe_unused]] const bool registeredZQRMessageNewsConnector = [] {
  ZQBusMediator::shared().registerConnector(ZQRMessageNewsConnector::shared());
  return true;
}();

}  // namespace
}  // namespace qf::shell
