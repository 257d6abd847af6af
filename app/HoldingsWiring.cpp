// Lets the session's SMS button of a redemption reach the holdings client,
// which sits above the session.

#include "app/LaunchHooks.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "session/HoldingsMessageCode.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kHoldingsWiring([] {
  LaunchHooks::registerStartupStep(70, "redemption SMS code", [](const LaunchContext&) -> std::optional<std::string> {
    session::setHoldingsMessageCode(std::make_shared<holdings::CurrentMessageCode>());
    return std::nullopt;
  });
});

}  // namespace
}  // namespace qf::app
