#pragma once

#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qf::platform {

// Descriptors a RunLoop waits on beside its tasks, for a client that does
// its I/O on the loop's thread rather than on a thread of its own. Before
// each wait the loop asks for the descriptors and how long it may sleep;
// after the wait it hands back what was ready. A source's own time-outs run
// on the real clock, also on a virtual loop: they belong to the outside world.
// Every call comes on the loop's thread.
class IoSource {
 public:
  virtual ~IoSource() = default;

  // Appends the descriptors to watch; returns the longest wait in
  // nanoseconds, or -1 for no limit of its own.
  virtual int64_t prepareWait(std::vector<pollfd>& fds) = 0;
  // The descriptors this source appended, with `revents` filled in. Called
  // after every wait, ready or not, so due time-outs can run. Returns whether
  // anything was ready or due.
  virtual bool dispatch(std::span<const pollfd> fds) = 0;
  // Whether work is in flight that only I/O can end.
  virtual bool busy() const = 0;
};

}  // namespace qf::platform
