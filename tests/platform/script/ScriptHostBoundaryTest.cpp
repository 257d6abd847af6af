// The script host as the hostile party a page stands for: hosts that stop
// reading, never answer, answer what nobody asked, call without end, claim
// sizes or send frames past a frame's bounds are ended at their bound, each
// said once; the host is confined, reaped once closed, dies with its
// client and knows its client by name.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/script/engine/ScriptFrames.h"
#include "tests/platform/script/StandInHosts.h"
#include "tests/support/process/ChildProcess.h"


namespace qf::platform::script {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using standin::forgetPeak;
using standin::goneWithin;
using standin::hostGone;
using standin::hostWarnings;
using standin::kStartWait;
using standin::memoryKiB;
using standin::StandIn;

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

// For a stand-in whose misbehaviour the run's bound ends: seconds, far
// more than a loaded machine takes to send a request and read the stand-in's
// first answer, which must come within it; far less than the stand-ins hold
// what they withhold.
PageLimits hostileBound() {
  PageLimits limits;
  limits.timeLimit = 1s;
  limits.grace = 1s;
  limits.startWait = kStartWait;
  return limits;
}

// For a page whose bound is not under test.
PageLimits farBound() {
  PageLimits limits;
  limits.timeLimit = 1min;
  limits.startWait = kStartWait;
  return limits;
}

// A count's bound for a stand-in (its two runs' limits and the grace), as
// hostileBound() is a page's.
constexpr auto kHostileRuleLimit = 1s;
constexpr auto kHostileRuleGrace = 1s;

TEST(ScriptHostBoundaryTest, AHostThatOverstepsIsEndedAtItsBoundOnceSaidAndTheNextPageRuns) {
  struct Case {
    const char* part;
    // What the page runs (a script several times a socket's buffer, for the
    // host that stops reading).
    std::string script;
    PageRunStatus status;
    const char* error;
    // What the one warning about the host names.
    const char* cause;
  } cases[] = {
      {"stops-reading", "'" + std::string(size_t{4} << 20, 'x') + "'", PageRunStatus::kTimeLimit, "time limit",
       "host read nothing more within its run's time limit"},
      {"wrong-answer", "1", PageRunStatus::kException, "the page's script host sent what it may not",
       "sent a frame that answers no request"},
      {"calls", "1", PageRunStatus::kTimeLimit, "time limit", "ran past its time limit"},
      // The next call is always waiting: the bound is looked at all the same.
      {"calls-ahead", "1", PageRunStatus::kTimeLimit, "time limit", "ran past its time limit"},
      // Neither a claimed value nor a claimed frame length buys time; the
      // rest comes long after the bound, had it been waited for.
      {"ran-then-late", "1", PageRunStatus::kTimeLimit, "time limit", "value stopped coming"},
      {"long-frame", "1", PageRunStatus::kTimeLimit, "time limit", "a frame's bytes stopped coming in time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    platform::Runtime::clearReports();
    pid_t host = -1;
    {
      StandIn standIn(c.part);
      PageContext page(hostileBound());
      ASSERT_TRUE(page.valid());
      if (std::string(c.part).rfind("calls", 0) == 0) {
        ASSERT_TRUE(page.defineFunction("ping", [](const json&) { return std::optional<json>(1); }));
      }
      host = page.hostProcess();
      const auto started = Clock::now();
      const auto result = page.run(c.script);
      EXPECT_EQ(result.status, c.status) << result.error;
      EXPECT_EQ(result.error, c.error);
      // Ended at the bound, not held: the host's time and the client's own
      // answers to its calls both count (a generous ceiling, past the bound
      // and the client's own work on a loaded machine; the case fails by
      // minutes when a wait goes unbounded, and calls-ahead answers after
      // 60 s, which a case ended at its bound never sees).
      EXPECT_LT(Clock::now() - started, 40s);
      EXPECT_TRUE(hostGone(host)) << "ended and reaped";
      EXPECT_EQ(page.run("1").error, "the page's script host was ended");
    }
    const auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u) << "one warning for the ending, none for the runs after it";
    EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];
    PageContext next(farBound());
    EXPECT_EQ(next.run("6 * 7").value, json(42)) << "the next page runs in a real host";
  }
}

TEST(ScriptHostBoundaryTest, ACountsHostThatOverstepsIsEndedAtItsBoundOnceSaid) {
  struct Case {
    const char* part;
    const char* cause;
  } cases[] = {
      {"wrong-answer", "sent a frame that answers no rule"},
      {"long-frame", "a frame's bytes stopped coming in time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    platform::Runtime::clearReports();
    StandIn standIn(c.part);
    RuleContext rules(kHostileRuleLimit, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, kHostileRuleGrace, kStartWait);
    ASSERT_TRUE(rules.valid());
    const pid_t host = rules.hostProcess();
    const auto started = Clock::now();
    EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
    EXPECT_LT(Clock::now() - started, 40s);
    EXPECT_TRUE(hostGone(host));
    EXPECT_TRUE(rules.budgetSpent());
    EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
    const auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];
  }
}

// What reading the largest frame may cost the client: its bytes, and the
// buffer's growth to them, which the address sanitizer keeps resident.
constexpr int64_t kFrameCostKiB = 3 * (int64_t{ScriptFrames::kMaxFrameBytes} >> 10);

TEST(ScriptHostBoundaryTest, AFrameOfSmallValuesEndsTheHostHavingCostTheClientAFewTimesItsBytes) {
  // As long as a frame may be, of zeros: some 16 million values, each many
  // times the two bytes that write it. The frame is refused by its count
  // of values before any is built: what a page's heap could hold is met
  // after some 2 MiB of them, well before the text cap by their bytes.
  constexpr size_t kTextCap = size_t{8} << 20;
  for (const bool page : {true, false}) {
    SCOPED_TRACE(page ? "a page" : "a count");
    platform::Runtime::clearReports();
    StandIn standIn("many-values");
    // Time enough for the frame to arrive whole on any machine.
    std::optional<PageContext> context;
    std::optional<RuleContext> rules;
    if (page) {
      PageLimits limits = farBound();
      limits.textCap = kTextCap;
      context.emplace(limits);
    } else {
      rules.emplace(1min, RuleContext::kDefaultMemoryCap, 1h, kTextCap, RuleContext::kDefaultListCap, HostClock{},
                    RuleContext::kDefaultGrace, kStartWait);
    }
    const pid_t host = page ? context->hostProcess() : rules->hostProcess();
    ASSERT_TRUE(forgetPeak());
    const int64_t before = memoryKiB("VmRSS");
    if (page) {
      EXPECT_EQ(context->run("1").error, "the page's script host sent what it may not");
    } else {
      EXPECT_EQ(rules->evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
    }
    EXPECT_LT(memoryKiB("VmHWM") - before, kFrameCostKiB);
    EXPECT_TRUE(hostGone(host));
    const auto warnings = hostWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("holds more than"), std::string::npos) << warnings[0];
  }
}

// A frame's length as it goes before the frame.
std::string head(size_t size) {
  const char bytes[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                         static_cast<char>(size)};
  return std::string(bytes, sizeof bytes);
}

TEST(ScriptHostBoundaryTest, AFramesTimeAndLengthAreLookedAtBeforeItsBytesAreTaken) {
  using End = ScriptFrames::ReadEnd;
  constexpr size_t kCap = ScriptFrames::kMaxFrameBytes;
  struct Case {
    const char* name;
    std::string bytes;  // what the peer sends before it closes
    bool late;          // read once the deadline has passed
    End end;
    const char* problem;
    int unread;  // bytes the read leaves on the socket
  } cases[] = {
      {"a whole frame waiting past the deadline", head(2) + "{}", true, End::kTimedOut, "no frame in time", 6},
      {"a length past the cap", head(kCap + 1) + "{}", false, End::kBroken, "a frame is larger than a frame may be",
       2},
      {"a length at the cap, then the peer gone", head(kCap) + "{", false, End::kBroken, "a frame was cut short", 0},
      {"a frame that is no object", head(3) + "[1]", false, End::kBroken, "a frame is no JSON object", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_EQ(::send(pair[1], c.bytes.data(), c.bytes.size(), 0), static_cast<ssize_t>(c.bytes.size()));
    ::close(pair[1]);
    ASSERT_TRUE(forgetPeak());
    const int64_t before = memoryKiB("VmRSS");
    json frame;
    std::string problem;
    // A read that waited would wait for nothing: the peer is gone.
    const auto deadline = c.late ? Clock::now() - 1ms : Clock::now() + 60s;
    EXPECT_EQ(ScriptFrames::read(pair[0], deadline, frame, &problem), c.end);
    EXPECT_EQ(problem, c.problem);
    int unread = -1;
    ASSERT_EQ(::ioctl(pair[0], FIONREAD, &unread), 0);
    EXPECT_EQ(unread, c.unread);
    EXPECT_LT(memoryKiB("VmHWM") - before, 4 << 10) << "memory comes with the bytes, not with the length claimed";
    ::close(pair[0]);
  }
}

// A frame waiting whole is read within its time, the deadline's or, once a
// run's script is over, the crossing's ceiling: its scan and its parse look
// at the time as they go, and a frame whose parse ends past it is not
// handed on. The reader's clock moves a millisecond at each look, so how far
// the reader got decides, not how fast the machine is.
TEST(ScriptHostBoundaryTest, AFrameIsReadWithinItsTimeByHowFarItsReaderGot) {
  using End = ScriptFrames::ReadEnd;
  std::string body = R"({"value":[0)";
  while (body.size() < (120 << 10)) body += ",0";
  body += "]}";
  // The scan's looks, and as many for the parse: one every 4 KiB.
  const int looks = static_cast<int>(body.size() / 4096) + 1;
  // Looks before the scan: one before the frame, and a few as its bytes
  // are taken (with an allowance, two for each read of the socket).
  constexpr int kBeforeTheScan = 10;
  // Any moment serves: the reader reads only the given clock.
  const Clock::time_point start{};
  auto after = [&](int n) { return start + std::chrono::milliseconds(n); };
  // Past the scan, halfway through the parse.
  const auto partWay = after(kBeforeTheScan + looks + looks / 2);
  struct Case {
    const char* name;
    std::optional<Clock::time_point> deadline;
    std::optional<ScriptFrames::Allowance> allowance;
    End end;
    const char* problem;
  } cases[] = {
      {"in time", after(1 << 20), std::nullopt, End::kFrame, ""},
      {"its deadline passing as it is parsed", partWay, std::nullopt, End::kTimedOut,
       "a frame could not be read in time"},
      // The deadline already past: the ceiling is what it has.
      {"its ceiling passing as it is parsed", start,
       ScriptFrames::Allowance{start, std::chrono::hours(1), partWay - start}, End::kTooLarge,
       "a frame's values could not be read within the crossing's ceiling"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int room = 4 << 20;
    ASSERT_EQ(::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
    const std::string frame = head(body.size()) + body;
    ASSERT_EQ(::send(pair[1], frame.data(), frame.size(), MSG_DONTWAIT), static_cast<ssize_t>(frame.size()));
    int looked = 0;
    ScriptFrames::useClock([&] { return after(++looked); });
    json value;
    std::string problem;
    const auto end = ScriptFrames::read(pair[0], c.deadline, value, &problem, c.allowance);
    ScriptFrames::useClock(nullptr);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(end == End::kFrame, value.is_object());
    ::close(pair[0]);
    ::close(pair[1]);
  }
}

// Whether process `pid` is stopped, from what it shows in /proc. Only calls
// a forked child of a threaded program may make.
bool stopped(pid_t pid) {
  char path[48] = "/proc/";
  char* at = std::to_chars(path + 6, path + 32, pid).ptr;
  std::strcpy(at, "/stat");
  char stat[512];
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return false;
  stat[n] = '\0';
  const char* close = std::strrchr(stat, ')');
  return close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

TEST(ScriptHostBoundaryTest, PastTheCeilingAClientThatFellBehindTakesNoMoreOfAFrame) {
  // A busy machine leaves the client behind its host: the rest of a value
  // is already waiting when the client looks again, past the crossing's
  // ceiling. A child stands in for the host and for the machine: it stops
  // this process once it has taken the frame's first byte, sends the rest
  // (it fits the socket), and lets it go on once the ceiling has passed.
  constexpr size_t kBody = 150 << 10;
  std::string frame = "{\"value\":\"" + std::string(kBody - 12, 'v') + "\"}";
  ASSERT_EQ(frame.size(), kBody);
  frame.insert(0, head(kBody));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const int room = 4 << 20;
  ASSERT_EQ(::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
  const auto from = Clock::now();
  const pid_t client = ::getpid();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only calls a forked child of a threaded program may make.
    const auto give_up = from + ScriptFrames::kCrossingCeiling;
    if (::send(pair[1], frame.data(), 5, MSG_NOSIGNAL) != 5) ::_exit(2);
    int queued = 1;
    while (::ioctl(pair[1], SIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < give_up)
      std::this_thread::sleep_for(1ms);
    if (queued != 0) ::_exit(3);
    ::kill(client, SIGSTOP);
    while (!stopped(client) && Clock::now() < give_up) std::this_thread::sleep_for(1ms);
    const bool held = stopped(client);
    const ssize_t rest = static_cast<ssize_t>(frame.size() - 5);
    const bool sent = ::send(pair[1], frame.data() + 5, rest, MSG_NOSIGNAL | MSG_DONTWAIT) == rest;
    std::this_thread::sleep_until(from + ScriptFrames::kCrossingCeiling + 200ms);
    ::kill(client, SIGCONT);
    ::_exit(!held ? 4 : !sent ? 5 : 0);
  }
  ::close(pair[1]);
  json value;
  std::string problem;
  const auto end = ScriptFrames::read(pair[0], from, value, &problem,
                                      ScriptFrames::Allowance{from, ScriptFrames::kCrossingCeiling});
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the stand-in could not hold the client as it should (exit " << status << ")";
  EXPECT_EQ(end, ScriptFrames::ReadEnd::kTooLarge);
  EXPECT_EQ(problem, "a frame's bytes came too slowly to cross in time");
  int unread = -1;
  ASSERT_EQ(::ioctl(pair[0], FIONREAD, &unread), 0);
  EXPECT_GT(unread, 0) << "the rest of the frame was read past the ceiling";
  ::close(pair[0]);
}

TEST(ScriptHostBoundaryTest, OnceTheScriptIsOverItsValueCrossesWhileItsBytesKeepComing) {
  // The value comes in pieces 100 ms apart (a tenth of the grace in a
  // debug build), a quarter above the least pace, and ends past the run's
  // bound: it is taken whole. Only one end of a script is taken from a run.
  // Of the crossing's ceiling (10 s in a debug build) the stand-in streams
  // for a fifth, the run's bound is three twentieths and its time limit, in
  // which the client asks and hears that the script is over, a twentieth:
  // that the value came past the bound is decided by the stream's length,
  // which no load shortens.
  PageLimits limits;
  limits.timeLimit = ScriptFrames::kCrossingCeiling / 20;
  limits.grace = ScriptFrames::kCrossingCeiling / 10;
  limits.startWait = kStartWait;
  const auto bound = limits.timeLimit + *limits.grace;
  {
    StandIn standIn("slow-value");
    PageContext page(limits);
    const auto started = Clock::now();
    const auto result = page.run("1");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_GT(Clock::now() - started, bound) << "the value came past the bound";
    EXPECT_FALSE(result.text.empty());
    EXPECT_EQ(result.text.find_first_not_of('v'), std::string::npos);
  }
  StandIn standIn("ran-twice");
  PageContext page(limits);
  EXPECT_EQ(page.run("1").error, "the page's script host sent what it may not");
}

TEST(ScriptHostBoundaryTest, AFrameThatAnswersNoRequestEndsTheHost) {
  StandIn standIn("extra-frame");
  PageContext page(hostileBound());
  EXPECT_EQ(page.run("1").value, json("first"));
  const pid_t host = page.hostProcess();
  // The unasked frame is there before the next run is sent.
  const auto next = page.run("2");
  EXPECT_EQ(next.error, "the page's script host sent what it may not");
  EXPECT_TRUE(hostGone(host));

  RuleContext rules(kHostileRuleLimit, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                    RuleContext::kDefaultListCap, HostClock{}, kHostileRuleGrace, kStartWait);
  EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kPass);
  const pid_t rulesHost = rules.hostProcess();
  EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kTimeLimit);
  EXPECT_TRUE(rules.budgetSpent());
  EXPECT_TRUE(hostGone(rulesHost));
}

TEST(ScriptHostBoundaryTest, AHostThatNeverAnswersOrCannotBeFoundLeavesNoHostWithOneWarningPerCause) {
  platform::Runtime::clearReports();
  ScriptHostProcess::forgetToldCauses();
  {
    StandIn standIn("silent");
    // The start wait is the subject: only the silence can outlast it.
    PageLimits limits = hostileBound();
    limits.startWait = 300ms;
    for (int page = 0; page < 2; ++page) {
      PageContext silent(limits);
      const auto result = silent.run("1");
      EXPECT_EQ(result.status, PageRunStatus::kNoHost);
      EXPECT_EQ(result.error,
                "the page's script host could not be started: the host did not answer within 300 ms of its start");
    }
    RuleContext rules(kHostileRuleLimit, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, kHostileRuleGrace, 300ms);
    EXPECT_FALSE(rules.valid());
    EXPECT_EQ(rules.evaluateRule("function check(){return true}", 1), RuleOutcome::kNoHost);
  }
  {
    // Named but missing: no other file is run in its place.
    ScriptHostProcess::useExecutable("/nonexistent/qorfinity-script-host");
    PageContext missing(farBound());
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
    PageContext page(farBound());
    ASSERT_TRUE(page.valid());
    EXPECT_EQ(statusLine(page.hostProcess(), "NoNewPrivs"), "1");
    EXPECT_EQ(statusLine(page.hostProcess(), "Seccomp"), "2") << "a filter is in force";
  }
  // What the filter refuses: ScriptHostConfinementTest.
}

// This process's children started from the real host.
std::vector<pid_t> hostChildren() {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    // "pid (name) state parent ..."
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    char state = 0;
    pid_t parent = 0;
    std::istringstream(line.substr(close + 1)) >> state >> parent;
    if (parent == ::getpid() && !name.empty() && std::string(ScriptHostProcess::kExecutableName).rfind(name, 0) == 0)
      found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

TEST(ScriptHostBoundaryTest, ASpareThatWentAwayIsReplacedUnsaidAndThePageRuns) {
  ScriptHostProcess::startSpare();
  const auto spares = hostChildren();
  ASSERT_EQ(spares.size(), 1u) << "the spare, and no other host";
  ::kill(spares[0], SIGKILL);
  ASSERT_TRUE(goneWithin(spares[0], 60s));
  platform::Runtime::clearReports();
  PageContext page(farBound());
  ASSERT_TRUE(page.valid());
  EXPECT_NE(page.hostProcess(), spares[0]);
  EXPECT_EQ(page.run("6 * 7").value, json(42));
  EXPECT_TRUE(hostWarnings().empty()) << "a spare replaced is no fault of a page's";
  errno = 0;
  EXPECT_TRUE(::kill(spares[0], 0) != 0 && errno == ESRCH) << "the dead spare is reaped";
}

TEST(ScriptHostBoundaryTest, AClosedContextsHostIsReapedAndLeavesNoDescriptor) {
  ScriptHostProcess::startSpare();
  const size_t before = openDescriptors();
  std::vector<pid_t> hosts;
  for (int i = 0; i < 3; ++i) {
    PageContext page(farBound());
    EXPECT_EQ(page.run("1 + 1").value, json(2));
    hosts.push_back(page.hostProcess());
    RuleContext rules(1min, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, RuleContext::kDefaultGrace, kStartWait);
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
  // Each bound below is crossed only by the time the case is about (a
  // wait, a sum of runs), by seconds; what else a run does leaves seconds to
  // spare on a loaded machine.
  //
  // A panel's wait is the person's time, not the run's, on the client's
  // side and in the host, whose clock here is the real one: the run goes on
  // after a wait longer than its bound, and works on (past the host's look
  // at its clock every few thousand steps, and the client's before each
  // frame) with the time it had left.
  {
    PageLimits limits;
    limits.timeLimit = 4s;
    limits.grace = 1s;
    limits.startWait = kStartWait;
    PageContext page(limits);
    std::optional<PageContext::Reply> later;
    ASSERT_TRUE(page.defineAsyncFunction("ask", [&](const json&, PageContext::Reply reply) { later = reply; }));
    ASSERT_TRUE(page.defineFunction("echo", [](const json& arguments) { return std::optional<json>(arguments); }));
    std::optional<PageRunResult> ended;
    page.start("var a = ask(); for (var i = 0; i < 20000; i++) {} echo(a)[0] + '!'",
               [&](const PageRunResult& r) { ended = r; });
    ASSERT_TRUE(later);
    // Real time passes by work: another page's run that lasts its limit,
    // two seconds past the waiting run's limit and grace.
    PageLimits spinLimits;
    spinLimits.timeLimit = 7s;
    spinLimits.grace = 10min;
    spinLimits.startWait = kStartWait;
    PageContext other(spinLimits);
    EXPECT_EQ(other.run("for (;;) {}").status, PageRunStatus::kTimeLimit);
    (*later)(json("answered"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->value, json("answered!")) << ended->error;
  }
  // Each run has its own bound, however many runs came before: runs each
  // well within it pass (by three seconds), though together they outlast
  // it.
  {
    PageLimits limits;
    limits.timeLimit = 4s;
    limits.grace = 1s;
    limits.startWait = kStartWait;
    PageContext page(limits);
    for (int run = 0; run < 3; ++run)
      EXPECT_EQ(page.run("var t = Date.now(); while (Date.now() - t < 2000) {} 'ok'").value, json("ok")) << run;
    EXPECT_TRUE(page.valid());
  }
  // The grace is waited for: a host whose own deadline never comes is ended
  // only once the limit and the grace have passed.
  {
    PageLimits limits;
    limits.timeLimit = 50ms;
    limits.grace = 300ms;
    limits.hostClock.step = 0ms;
    limits.startWait = kStartWait;
    PageContext page(limits);
    const auto started = Clock::now();
    EXPECT_EQ(page.run("for (;;) {}").status, PageRunStatus::kTimeLimit);
    EXPECT_GE(Clock::now() - started, 350ms);
  }
  // A rule's bound counts its two runs, the script and `check`: each takes
  // 4.5 s, well within its limit, and both together more than one run's
  // limit and the grace.
  {
    RuleContext rules(8s, RuleContext::kDefaultMemoryCap, 1h, RuleContext::kDefaultTextCap,
                      RuleContext::kDefaultListCap, HostClock{}, 50ms, kStartWait);
    const std::string wait = "var t = Date.now(); while (Date.now() - t < 4500) {}";
    EXPECT_EQ(rules.evaluateRule(wait + "function check(a){" + wait + " return true}", 1), RuleOutcome::kPass);
    EXPECT_FALSE(rules.budgetSpent());
  }
}

}  // namespace
}  // namespace qf::platform::script
