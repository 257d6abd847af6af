// What a script host a page took over still holds: its socket, and nothing
// of the person's (no terminal, no file, no other process); every thread of
// it is filtered, and it dies with its client even mid-run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/script/PageContext.h"
#include "platform/script/ScriptHostProcess.h"
#include "tests/support/process/ChildProcess.h"

namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;

std::string identityOf(const char* path) {
  struct stat seen {};
  if (::stat(path, &seen) != 0) return "none";
  return std::to_string(seen.st_dev) + ":" + std::to_string(seen.st_ino) + ":" + std::to_string(seen.st_rdev);
}

// What the probe's client printed: each act and what became of it.
std::map<std::string, std::string> linesOf(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (const auto tab = line.find('\t'); tab != std::string::npos) lines[line.substr(0, tab)] = line.substr(tab + 1);
  return lines;
}

TEST(ScriptHostConfinementTest, AConfinedHostHoldsNothingOfThePersonsButItsSocket) {
  // Refused by the filter (not merely failing: a closed descriptor or a
  // missing file would say otherwise), ended on the spot, or done. A
  // program the host managed to start answers "done", so it cannot pass
  // for a host that went away; and the probe runs under a client of its
  // own, which a trace would stop in place of the test.
  const std::string refused = std::string("refused: ") + std::strerror(EPERM);
  const std::string ended = "ended: the page's script host went away";
  const struct {
    const char* act;
    std::string outcome;
  } rows[] = {
      {"read descriptor 2", refused},
      {"write descriptor 2", refused},
      {"read descriptor 0", refused},
      {"open a file", refused},
      {"look up a path", refused},
      {"read the client's memory", refused},
      {"read the client's memory directly", ended},
      {"start a process", refused},
      {"run a program", ended},
      {"trace the client", ended},
      {"reach the network", refused},
      {"signal the client", refused},
  };
  qf::testing::ChildProcess client({QF_SCRIPT_HOST_PROBE, "client"});
  ASSERT_TRUE(client.start());
  std::string acts = "look at descriptor 2\n";
  for (const auto& row : rows) acts += std::string(row.act) + "\n";
  client.writeInput(acts);
  const auto done = client.finish();
  ASSERT_FALSE(done.timedOut) << done.out << done.err;
  const auto lines = linesOf(done.out);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.act);
    const auto line = lines.find(row.act);
    ASSERT_NE(line, lines.end()) << done.out << done.err;
    EXPECT_EQ(line->second, row.outcome);
  }
  // Its standard error is /dev/null, seen through the host's own fstat:
  // not the client's (a terminal where the machine gives one).
  const auto own = lines.find("look at descriptor 2");
  ASSERT_NE(own, lines.end()) << done.out;
  EXPECT_EQ(own->second, "done: " + identityOf("/dev/null"));
  const auto clients = lines.find("client's descriptor 2");
  ASSERT_NE(clients, lines.end()) << done.out;
  EXPECT_NE("done: " + clients->second, own->second);
}

std::vector<std::string> seccompOfEachThread(pid_t pid) {
  std::vector<std::string> modes;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return modes;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("Seccomp:", 0) == 0) modes.push_back(line.substr(line.find_first_not_of(" \t", 8)));
  }
  ::closedir(dir);
  return modes;
}

// The address sanitizer's build (the thread sanitizer starts no thread
// before main).
#if defined(__SANITIZE_ADDRESS__)
#define QF_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_TEST_ADDRESS_SANITIZER 1
#endif
#endif

TEST(ScriptHostConfinementTest, EveryThreadOfARealHostRunsUnderTheFilter) {
#ifdef QF_TEST_ADDRESS_SANITIZER
  // The address sanitizer starts a thread of its own before main when told
  // to watch the resident memory: it must not be left outside the filter.
  // It measures by getrusage, not by reading /proc: a file it opened while
  // the host closes its descriptors before the filter would take one the
  // host keeps for the sanitizer's own pipe, and the shuffle it then makes
  // is cut short by the filter.
  const char* before = ::getenv("ASAN_OPTIONS");
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("ASAN_OPTIONS",
           ((kept ? *kept + ":" : std::string()) + "hard_rss_limit_mb=8192:can_use_proc_maps_statm=0").c_str(), 1);
#endif
  // Hosts started from now on, the spare too.
  ScriptHostProcess::useExecutable(std::nullopt);
  std::vector<std::string> modes;
  {
    // Neither the start nor the run is under test.
    PageLimits limits;
    limits.timeLimit = 1min;
    limits.startWait = 1min;
    PageContext page(limits);
    ASSERT_EQ(page.run("6 * 7").value, nlohmann::json(42));
    modes = seccompOfEachThread(page.hostProcess());
  }
#ifdef QF_TEST_ADDRESS_SANITIZER
  if (kept) {
    ::setenv("ASAN_OPTIONS", kept->c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
  ScriptHostProcess::useExecutable(std::nullopt);
  EXPECT_GE(modes.size(), 2u) << "the sanitizer's own thread runs";
#endif
  ASSERT_FALSE(modes.empty());
  for (const auto& mode : modes) EXPECT_EQ(mode, "2");
}

TEST(ScriptHostConfinementTest, AHostBusyInARunDiesWithItsKilledClient) {
  qf::testing::ChildProcess client({QF_SCRIPT_HOST_PROBE, "busy"});
  ASSERT_TRUE(client.start());
  // Printed from inside the run, which then never ends.
  ASSERT_TRUE(client.waitForOutput("\n"));
  client.signal(SIGKILL);
  const auto ended = client.finish();
  ASSERT_EQ(ended.out.rfind("host ", 0), 0u) << ended.out << ended.err;
  const auto host = static_cast<pid_t>(std::stol(ended.out.substr(5)));
  ASSERT_GT(host, 0);
  // The host is no child of ours: its end is seen through a descriptor for
  // it (none when it is gone and reaped already).
  const int watch = static_cast<int>(::syscall(SYS_pidfd_open, host, 0));
  if (watch < 0) {
    EXPECT_EQ(errno, ESRCH) << "the host is already gone, or nothing tells";
    return;
  }
  pollfd gone{watch, POLLIN, 0};
  // A generous bound: it decides nothing when the death signal works.
  if (::poll(&gone, 1, 60'000) != 1) {
    ADD_FAILURE() << "the host outlived its client";
    ::syscall(SYS_pidfd_send_signal, watch, SIGKILL, nullptr, 0);
  }
  ::close(watch);
}

}  // namespace
}  // namespace qf::platform::script
