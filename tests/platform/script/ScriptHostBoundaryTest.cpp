// The script host as the hostile party a page stands for: hosts that stop
// reading, never answer, answer what nobody asked or call without end are
// ended at their bound; the host is confined, reaped once closed, dies with
// its client and knows its client by name.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/script/ScriptHostProcess.h"
#include "tests/support/process/ChildProcess.h"


namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

bool hostGone(pid_t pid) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  // A zombie nobody reaps is gone as far as it can do anything.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  return true;
}

// Waits (a generous bound, which decides nothing when all is well) for a
// process that is not ours to reap to be gone.
bool goneWithin(pid_t pid, std::chrono::seconds bound) {
  const auto end = Clock::now() + bound;
  while (!hostGone(pid)) {
    if (Clock::now() > end) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

size_t openDescriptors() {
  size_t count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}

std::string statusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) {
      line.erase(0, key.size() + 1);
      line.erase(0, line.find_first_not_of(" \t"));
      return line;
    }
  return {};
}

// Hosts started from the stand-in for one test, the real one again after.
class StandIn {
 public:
  explicit StandIn(const std::string& part) { ScriptHostProcess::useExecutable(QF_SCRIPT_HOST_STANDIN, {part}); }
  ~StandIn() { ScriptHostProcess::useExecutable(std::nullopt); }
};

PageLimits shortBound() {
  PageLimits limits;
  limits.timeLimit = 100ms;
  limits.grace = 100ms;
  return limits;
}

TEST(ScriptHostBoundaryTest, AHostThatOverstepsIsEndedAtItsBoundAndTheNextPageRuns) {
  struct Case {
    const char* part;
    // What the page runs (a script several times a socket's buffer, for the
    // host that stops reading).
    std::string script;
    PageRunStatus status;
    const char* error;
  } cases[] = {
      {"stops-reading", "'" + std::string(size_t{8} << 20, 'x') + "'", PageRunStatus::kTimeLimit, "time limit"},
      {"wrong-answer", "1", PageRunStatus::kException, "the page's script host sent what it may not"},
      {"calls", "1", PageRunStatus::kTimeLimit, "time limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    pid_t host = -1;
    {
      StandIn standIn(c.part);
      PageContext page(shortBound());
      ASSERT_TRUE(page.valid());
      if (std::string(c.part) == "calls") {
        ASSERT_TRUE(page.defineFunction("ping", [](const json&) { return std::optional<json>(1); }));
      }
      host = page.hostProcess();
      const auto started = Clock::now();
      const auto result = page.run(c.script);
      EXPECT_EQ(result.status, c.status) << result.error;
      EXPECT_EQ(result.error, c.error);
      // Ended at the bound, not held: the host's time and the client's own
      // answers to its calls both count (a generous ceiling; the case fails
      // by minutes when a wait goes unbounded).
      EXPECT_LT(Clock::now() - started, 20s);
      EXPECT_TRUE(hostGone(host)) << "ended and reaped";
      EXPECT_EQ(page.run("1").error, "the page's script host was ended");
    }
    PageContext next(shortBound());
    EXPECT_EQ(next.run("6 * 7").value, json(42)) << "the next page runs in a real host";
  }
}

TEST(ScriptHostBoundaryTest, OnceTheScriptIsOverItsValueCrossesWithinAnAllowanceByItsSize) {
  // The bound (half a second) is past when the value comes, 0.6 s after
  // the script was over; the allowance for the value the host declared is
  // far off in any build. Only one allowance is given to a run.
  struct Case {
    const char* part;
    bool ok;
  } cases[] = {{"slow-value", true}, {"ran-twice", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    StandIn standIn(c.part);
    PageLimits limits = shortBound();
    limits.grace = 400ms;
    PageContext page(limits);
    const auto result = page.run("1");
    EXPECT_EQ(result.ok(), c.ok) << result.error;
    if (c.ok) {
      EXPECT_EQ(result.text.size(), size_t{3} << 20);
    } else {
      EXPECT_EQ(result.error, "the page's script host sent what it may not");
    }
  }
}

TEST(ScriptHostBoundaryTest, AFrameThatAnswersNoRequestEndsTheHost) {
  StandIn standIn("extra-frame");
  PageContext page(shortBound());
  EXPECT_EQ(page.run("1").value, json("first"));
  const pid_t host = page.hostProcess();
  // The unasked frame is there before the next run is sent.
  const auto next = page.run("2");
  EXPECT_EQ(next.error, "the page's script host sent what it may not");
  EXPECT_TRUE(hostGone(host));

  RuleContext rules(100ms, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                    RuleContext::kDefaultListCap, HostClock{}, 100ms);
  EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kPass);
  const pid_t rulesHost = rules.hostProcess();
  EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
  EXPECT_TRUE(rules.budgetSpent());
  EXPECT_TRUE(hostGone(rulesHost));
}

TEST(ScriptHostBoundaryTest, AHostThatNeverAnswersOrCannotBeFoundLeavesNoHostWithOneWarningPerCause) {
  platform::Runtime::clearReports();
  {
    StandIn standIn("silent");
    PageLimits limits = shortBound();
    limits.startWait = 300ms;
    for (int page = 0; page < 2; ++page) {
      PageContext silent(limits);
      const auto result = silent.run("1");
      EXPECT_EQ(result.status, PageRunStatus::kNoHost);
      EXPECT_EQ(result.error,
                "the page's script host could not be started: the host did not answer within 300 ms of its start");
    }
    RuleContext rules(100ms, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, 100ms, 300ms);
    EXPECT_FALSE(rules.valid());
    EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kNoHost);
  }
  {
    // Named but missing: no other file is run in its place.
    ScriptHostProcess::useExecutable("/nonexistent/qorfinity-script-host");
    PageContext missing(shortBound());
    EXPECT_EQ(missing.run("1").status, PageRunStatus::kNoHost);
    ScriptHostProcess::useExecutable(std::nullopt);
  }
  int slow = 0, absent = 0;
  for (const auto& report : platform::Runtime::reports()) {
    slow += report.message.find("did not answer within") != std::string::npos;
    absent += report.message.find("no qorfinity-script-host") != std::string::npos;
  }
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(absent, 1);
}

TEST(ScriptHostBoundaryTest, TheHostIsConfinedBeforeItReadsAnything) {
  {
    PageContext page(shortBound());
    ASSERT_TRUE(page.valid());
    EXPECT_EQ(statusLine(page.hostProcess(), "NoNewPrivs"), "1");
    EXPECT_EQ(statusLine(page.hostProcess(), "Seccomp"), "2") << "a filter is in force";
  }
  // What the filter refuses: ScriptHostConfinementTest.
}

TEST(ScriptHostBoundaryTest, AClosedContextsHostIsReapedAndLeavesNoDescriptor) {
  ScriptHostProcess::startSpare();
  const size_t before = openDescriptors();
  std::vector<pid_t> hosts;
  for (int i = 0; i < 3; ++i) {
    PageContext page(shortBound());
    EXPECT_EQ(page.run("1 + 1").value, json(2));
    hosts.push_back(page.hostProcess());
    RuleContext rules;
    EXPECT_EQ(rules.evaluateRule("function check(a){return a > 0}", 1), RuleOutcome::kPass);
    hosts.push_back(rules.hostProcess());
  }
  // No zombie left: each is reaped as its context closes, with no later
  // start needed to reap it.
  for (const pid_t host : hosts) {
    ASSERT_GT(host, 0);
    errno = 0;
    EXPECT_TRUE(::kill(host, 0) != 0 && errno == ESRCH) << host;
  }
  EXPECT_EQ(openDescriptors(), before) << "the spare's socket is the only one kept";
}

TEST(ScriptHostBoundaryTest, AHostDiesWithItsKilledClient) {
  qf::testing::ChildProcess client({QF_SCRIPT_HOST_STANDIN, "client", "wait"});
  ASSERT_TRUE(client.start());
  ASSERT_TRUE(client.waitForOutput("\n"));
  client.signal(SIGKILL);
  const auto ended = client.finish();
  EXPECT_FALSE(ended.timedOut) << "the host outlived its client";
  const std::string& line = ended.out;
  ASSERT_EQ(line.rfind("value 42 ", 0), 0u) << line;
  const pid_t host = static_cast<pid_t>(std::stol(line.substr(line.rfind(' ') + 1)));
  ASSERT_GT(host, 0);
  EXPECT_TRUE(goneWithin(host, 60s)) << "the host outlived its client";
}

TEST(ScriptHostBoundaryTest, AClientThatIsTheFirstProcessOfItsNamespaceRunsPages) {
  const char* unshare = "/usr/bin/unshare";
  if (qf::testing::ChildProcess::run({unshare, "--pid", "--fork", "--mount-proc", "/bin/true"}).status != 0)
    GTEST_SKIP() << "this machine gives no process namespace";
  const auto client =
      qf::testing::ChildProcess::run({unshare, "--pid", "--fork", "--mount-proc", QF_SCRIPT_HOST_STANDIN, "client"});
  EXPECT_EQ(client.out.rfind("value 42 status ok", 0), 0u) << client.out << client.err;
  EXPECT_EQ(client.status, 0);
}

TEST(ScriptHostBoundaryTest, ARunsBoundCountsWhatItShould) {
  // A panel's wait is the person's time, not the run's, on the client's
  // side and in the host, whose clock here is the real one: the run goes on
  // after a wait far longer than its bound.
  {
    PageLimits limits;
    limits.timeLimit = 100ms;
    limits.grace = 100ms;
    PageContext page(limits);
    std::optional<PageContext::Reply> later;
    ASSERT_TRUE(page.defineAsyncFunction("ask", [&](const json&, PageContext::Reply reply) { later = reply; }));
    std::optional<PageRunResult> ended;
    page.start("ask() + '!'", [&](const PageRunResult& r) { ended = r; });
    ASSERT_TRUE(later);
    // Real time passes by work: another page's run that lasts its limit.
    PageLimits spinLimits;
    spinLimits.timeLimit = 400ms;
    spinLimits.grace = 10min;
    PageContext other(spinLimits);
    EXPECT_EQ(other.run("for (;;) {}").status, PageRunStatus::kTimeLimit);
    (*later)(json("answered"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->value, json("answered!")) << ended->error;
  }
  // Each run has its own bound: runs each well within it pass, however
  // many there are.
  {
    PageLimits limits;
    limits.timeLimit = 300ms;
    limits.grace = 100ms;
    PageContext page(limits);
    for (int run = 0; run < 4; ++run)
      EXPECT_EQ(page.run("var t = Date.now(); while (Date.now() - t < 150) {} 'ok'").value, json("ok")) << run;
    EXPECT_TRUE(page.valid());
  }
  // The grace is waited for: a host whose own deadline never comes is ended
  // only once the limit and the grace have passed.
  {
    PageLimits limits;
    limits.timeLimit = 50ms;
    limits.grace = 300ms;
    limits.hostClock.step = 0ms;
    PageContext page(limits);
    const auto started = Clock::now();
    EXPECT_EQ(page.run("for (;;) {}").status, PageRunStatus::kTimeLimit);
    EXPECT_GE(Clock::now() - started, 350ms);
  }
  // A rule's bound counts its two runs, the script and `check`.
  {
    RuleContext rules(400ms, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, 50ms);
    const std::string wait250 = "var t = Date.now(); while (Date.now() - t < 250) {}";
    EXPECT_EQ(rules.evaluateRule(wait250 + "function check(a){" + wait250 + " return true}", 1), RuleOutcome::kPass);
    EXPECT_FALSE(rules.budgetSpent());
  }
}

}  // namespace
}  // namespace qf::platform::script
