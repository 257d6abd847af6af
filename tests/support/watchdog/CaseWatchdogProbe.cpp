// A test program for the watchdog's own test: one case ends at once, the
// other never ends.

#include <gtest/gtest.h>
#include <unistd.h>

TEST(Probe, EndsAtOnce) { SUCCEED(); }

TEST(Probe, NeverEnds) {
  for (;;) ::pause();
}
