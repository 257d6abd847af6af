// What reaches standard error: by default warnings and errors only. The
// statistics' and the account kit's lines for every request and report are
// for a developer and show with `--verbose`.

#include "accountkit/service/RQASLogger.h"
#include "app/LaunchHooks.h"
#include "tracker/KitUtil.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kLogLevels([] {
  LaunchHooks::registerStartupStep(0, "log levels", [](const LaunchContext& context) -> std::optional<std::string> {
    accountkit::RQASLogger::setShownTypes(
        context.verbose ? ~0u : unsigned{accountkit::RQASLogTypeWarning | accountkit::RQASLogTypeError});
    // The statistics' lines carry no level: all of them are diagnostics.
    if (context.verbose) tracker::setLogSink(nullptr);
    else tracker::setLogSink([](const std::string&) {});
    return std::nullopt;
  });
});

}  // namespace
}  // namespace qf::app
