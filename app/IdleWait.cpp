#include "app/IdleWait.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <sstream>

#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/settings/AppSettings.h"

namespace qf::app {
namespace {

// Only a bound on the wakes that nothing asked for: a reply, a transfer's
// time-out and a posted task each end the sleep at once.
constexpr double kLongestSleepSeconds = 1;

std::atomic<double> gProcessorLimit{IdleWait::kDefaultProcessorLimit};

// The processor time the client's process has used, all its threads together.
double processorSeconds() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

}  // namespace

std::optional<std::string> IdleWait::run() {
  auto& loop = platform::RunLoop::main();
  auto& transport = platform::HttpTransport::shared();
  const double limit = processorLimit();
  const double bound = processorSeconds() + limit;
  // Looked at between tasks too: one that posts itself again never lets
  // the loop be idle.
  const auto withinBound = [bound] { return processorSeconds() <= bound; };
  // Real time, not the loop's clock: what is awaited is the outside world.
  const auto quiet = platform::AppSettings::shared().idleQuietLimit;
  const auto whole = platform::AppSettings::shared().idleLimit;
  const auto started = std::chrono::steady_clock::now();
  auto quietSince = started;
  uint64_t movedBefore = transport.bytesReceived() + transport.bytesSent();
  size_t inFlightBefore = transport.inFlight();
  const auto waitingFor = [&transport](std::ostringstream& why) {
    why << ", waiting for";
    const auto addresses = transport.inFlightAddresses();
    for (size_t i = 0; i < addresses.size(); ++i) why << (i ? ", " : " ") << addresses[i];
    if (addresses.empty()) why << " " << transport.inFlight() << " request(s)";
    return why.str();
  };
  for (;;) {
    bool settled = loop.runUntilIdle(withinBound);
    if (settled && transport.inFlight() == 0) {
      settled = loop.runUntilIdle(withinBound);
      if (settled && transport.inFlight() == 0) return std::nullopt;
    }
    if (!settled || !withinBound()) {
      std::ostringstream why;
      why << "still busy after " << limit << " s of the client's processor time";
      return why.str();
    }
    // A byte of a reply coming in or of a request going out, or a request
    // ending or starting, is the transfers moving; libcurl's own timers
    // waking the loop are not.
    const auto now = std::chrono::steady_clock::now();
    const uint64_t moved = transport.bytesReceived() + transport.bytesSent();
    if (moved != movedBefore || transport.inFlight() != inFlightBefore) {
      movedBefore = moved;
      inFlightBefore = transport.inFlight();
      quietSince = now;
    } else if (now - quietSince >= quiet) {
      std::ostringstream why;
      why << "still busy after " << quiet.count() << " s with nothing arriving or going out";
      return waitingFor(why);
    }
    // However it moves: a server that trickles for ever cannot hold a
    // script for ever either.
    if (now - started >= whole) {
      std::ostringstream why;
      why << "still busy after " << whole.count() << " s";
      return waitingFor(why);
    }
    loop.waitForIo(kLongestSleepSeconds);
  }
}

void IdleWait::setProcessorLimit(double seconds) { gProcessorLimit = seconds; }

double IdleWait::processorLimit() { return gProcessorLimit; }

}  // namespace qf::app
