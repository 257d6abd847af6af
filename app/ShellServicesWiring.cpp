// Gives the request core the shell's environment and statistics facade.

#include "app/LaunchHooks.h"
#include "network/RequestStatistics.h"
#include "network/ServerConfig.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kShellServicesWiring([] {
  // Step 40 relies on step 35, which installs the keychain store that the statistics read their
  // device identifier from. The registrar only records the step; runClient calls it later, and
  // returning no failure lets the start-up go on.
  LaunchHooks::registerStartupStep(40, "environment and statistics",
                                   [](const LaunchContext&) -> std::optional<std::string> {
                                     network::setServerConfig(shell::ZQRConstant::share());
                                     network::setRequestStatistics(shell::ZQRStatistic::share());
                                     return std::nullopt;
                                   });
});

}  // namespace
}  // namespace qf::app
