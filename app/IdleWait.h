#pragma once

#include <optional>
#include <string>

namespace qf::app {

// The `idle` script command's wait: until no request is in flight and
// nothing is ready on the main loop. It sleeps until a transfer or the loop
// has work (a reply, a transfer's own time-out, a posted task), so what
// bounds it, the processor time the client spends meanwhile, is the
// client's own work: a client wedged in work that never ends uses it up,
// while a machine slowed by other work only makes the wait longer, and a
// reply that never comes ends with its request's time-out. A transfer that
// nothing bounds still cannot hold a script for ever: once nothing has
// arrived or gone out for the "idleQuietSeconds" setting's time, or once
// the whole wait has lasted the "idleLimitSeconds" setting's time however
// the transfers move (a server that trickles for ever), the wait gives up
// and names what it waited for. Both on the real clock.
class IdleWait {
 public:
  static constexpr double kDefaultProcessorLimit = 10;

  // Nothing once idle; else why the wait gave up.
  static std::optional<std::string> run();
  // Seconds of the client's processor time a wait may take (tests set a
  // small one).
  static void setProcessorLimit(double seconds);
  static double processorLimit();
};

}  // namespace qf::app
