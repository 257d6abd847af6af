/*
 * Puts the process-wide platform state (sandbox, bundle, device, secure store, main loop, reports)
 * into a known condition for one test and resets much of it at the end. The constructor sets up
 * the surroundings first and rebuilds the singletons last; the other methods forward to the
 * current main loop or to Runtime. As that state is shared by the whole process, two of these
 * objects alive at once would overwrite each other's set-up.
 */
#include "tests/support/runtime/ScopedRuntime.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"

namespace qf::testing {

using namespace qf::platform;

namespace {

std::filesystem::path makeTempRoot() {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "qorfinity-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so `pattern` then names the directory it created.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary sandbox under " + base.string());
  return pattern;
}

}  // namespace

ScopedRuntime::ScopedRuntime() : ScopedRuntime(Options{}) {}

// The root is made before the body runs, so a failure there throws while the shared state is still
// untouched.
ScopedRuntime::ScopedRuntime(Options options) : options_(options), root_(makeTempRoot()) {
  Sandbox::shared().setRoot(root_);
  Bundle::main().setRoot(std::filesystem::path(QORFINITY_SOURCE_DIR) / "resources");

  Device::resetCurrent();
  auto& device = Device::current();
  device.timeZoneId = "Asia/Shanghai";
  // The device has been up for an hour: the default wall time 1767225600 gives a boot time of
  // 1767222000.
  device.bootTime = static_cast<int64_t>(options_.wallSeconds) - 3600;
  if (!options_.realInterfaces) {
    device.setInterfaces(std::vector<Device::NetworkInterface>{
        {"lo0", 4, "127.0.0.1"}, {"en0", 4, "192.168.1.100"}, {"en0", 6, "fe80::1c2a:3bff:fe4d:5e6f"}});
  }

  SecureItemStore::clearMemoryStorage();
  SecureItemStore::setSharedStorage(options_.secureStorage);

  RunLoop::resetMain(RunLoop::Mode::Virtual);
  // Has to follow resetMain, as it sets the clock of the new loop.
  RunLoop::main().setWallSeconds(options_.wallSeconds);

  Runtime::setReportSink({});
  Runtime::clearReports();
  // Comes last, so that singletons built here meet the new sandbox, device, store and loop.
  Runtime::rebuildSingletons();
}

ScopedRuntime::~ScopedRuntime() {
  // Pending timers and observers may hold pieces of the finished test.
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  Runtime::rebuildSingletons();
  SecureItemStore::clearMemoryStorage();
  Device::resetCurrent();
  if (!options_.keepSandbox) {
    std::error_code ec;
    // With an error code a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
}

RunLoop& ScopedRuntime::loop() const { return RunLoop::main(); }
void ScopedRuntime::advance(double seconds) const { RunLoop::main().advance(seconds); }
void ScopedRuntime::runUntilIdle() const { RunLoop::main().runUntilIdle(); }
void ScopedRuntime::restart() const { Runtime::simulateRestart(); }

bool ScopedRuntime::hasReport(std::string_view text) const {
  for (const auto& report : Runtime::reports()) {
    // A plain, case-sensitive substring search; an empty text matches as soon as there is one
    // report.
    if (report.message.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<Runtime::Report> ScopedRuntime::reports() const { return Runtime::reports(); }

}  // namespace qf::testing
