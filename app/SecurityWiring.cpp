// Lets the session's SMS button of a redemption reach the holdings client,
// which sits above the session, and gives the access gate its gesture page.

#include "app/LaunchHooks.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "session/HoldingsMessageCode.h"
#include "session/ZQRGuestureLockVC.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kSecurityWiring([] {
  LaunchHooks::registerStartupStep(75, "redemption SMS code and gesture page",
                                   [](const LaunchContext&) -> std::optional<std::string> {
                                     session::setHoldingsMessageCode(std::make_shared<holdings::CurrentMessageCode>());
                                     session::ZQRGuestureLockVC::registerPage();
                                     return std::nullopt;
                                   });
});

}  // namespace
}  // namespace qf::app
