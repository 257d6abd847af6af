#pragma once

#include <functional>

namespace qf::testing {

// Runs the (virtual) main loop until `done` holds, letting real network
// replies arrive from the test's servers. `realSeconds` only bounds a
// hung test; it is not a timing assertion, and its default is minutes, since
// a loaded machine under the sanitizers can take long over a reply. Returns
// whether `done` held.
bool pumpUntil(const std::function<bool()>& done, double realSeconds = 120);

// The same, turning only the loop's I/O: the tasks it posts stay queued for
// the test to run.
bool turnIoUntil(const std::function<bool()>& done, double realSeconds = 120);

}  // namespace qf::testing
