// Every test program links this: a case that runs past its limit is named on
// stderr and the program ends at once, so that a hung case costs minutes
// rather than the whole program's time-out, and the log says which case it
// was (a case killed by ctest's time-out would only leave its "[ RUN ]" line).
//
// The limit is real time on purpose: it is about a case that never ends, not
// about how fast one runs. QORFINITY_CASE_SECONDS sets it (0 turns it off).

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr unsigned kDefaultCaseSeconds = 300;

// Written before the alarm is armed and only read by the handler.
char runningCase[512];
std::size_t runningCaseLength = 0;
unsigned caseSeconds = kDefaultCaseSeconds;

void writeAll(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void onCaseOverTime(int) {
  char line[700];
  const int n = std::snprintf(line, sizeof line, "\n[  HUNG    ] %.*s ran past its limit of %u s; the program ends here\n",
                              static_cast<int>(runningCaseLength), runningCase, caseSeconds);
  if (n > 0) writeAll(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
  // No exit handlers: the hung case still owns the state they would touch.
  ::_exit(124);
}

class CaseWatchdog : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& info) override {
    const int n = std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(), info.name());
    runningCaseLength = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof runningCase - 1);
    ::alarm(caseSeconds);
  }
  void OnTestEnd(const testing::TestInfo&) override { ::alarm(0); }
};

unsigned configuredSeconds() {
  const char* text = std::getenv("QORFINITY_CASE_SECONDS");
  if (text == nullptr || *text == '\0') return kDefaultCaseSeconds;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value > 86400) return kDefaultCaseSeconds;
  return static_cast<unsigned>(value);
}

[[maybe_unused]] const bool installed = [] {
  caseSeconds = configuredSeconds();
  if (caseSeconds == 0) return false;
  struct sigaction action {};
  action.sa_handler = onCaseOverTime;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog);
  return true;
}();

}  // namespace
