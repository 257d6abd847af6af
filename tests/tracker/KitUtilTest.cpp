/*
 * Exercises the tracker's helper functions: the install id and its store, text replacement, the
 * clock, directory creation, log lines, the choice of collector and the switch that sends the
 * process's output to a file. Most tests run in the fixture's sandbox and simulated clock and
 * check the result directly. The install id tests also look into the keychain or swap in a failing
 * store, because what is kept there decides which id the next start sees. The output switch
 * changes the whole process, so its tests run in a child that reports through its exit code.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SecureItemStore.h"
#include "tests/support/runtime/PersonFolder.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/AuidStore.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {
namespace {

using qf::testing::PersonFolder;
using testing::TrackerFixture;
namespace fs = std::filesystem;

class KitUtilTest : public TrackerFixture {};

// Reads the keychain item directly instead of through getAuid, so a test sees what was really
// kept. An item without data gives an empty string, while a failed read gives nullopt.
std::optional<std::string> storedAuid() {
  platform::SecureItem item;
  if (platform::SecureItemStore::shared().copy("com.quor.olvantracker", "auid", "", &item) != platform::kSecSuccess) {
    return std::nullopt;
  }
  return std::string(item.data.begin(), item.data.end());
}

// isxdigit also takes a to f, hence the second test. The casts matter because these functions are
// undefined for negative char values. An empty string passes, so callers check the length as well.
bool isUpperHex(const std::string& s) {
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The id is stored with its dashes and handed out without them: 36 characters less 4 dashes leaves
// 32.
TEST_F(KitUtilTest, AuidIsMadeOnceAndKeptInTheKeychain) {
  std::string first = getAuid();
  auto stored = storedAuid();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 36u);
  EXPECT_EQ((*stored)[8], '-');
  EXPECT_EQ(replaceAll(*stored, "-", ""), first);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_TRUE(isUpperHex(first)) << first;
  EXPECT_EQ(getAuid(), first);
}

TEST_F(KitUtilTest, AuidComesFromAnExistingItem) {
  platform::SecureItem item;
  item.service = "com.quor.olvantracker";
  item.account = "auid";
  std::string existing = "0A1B2C3D-0000-4000-8000-00000000ABCD";
  item.data.assign(existing.begin(), existing.end());
  ASSERT_EQ(platform::SecureItemStore::shared().add(item), platform::kSecSuccess);
  // The two adjacent literals join into one string of 20 + 12 = 32 characters.
  EXPECT_EQ(getAuid(), "0A1B2C3D000040008000" "00000000ABCD");
}

// An item that is there but empty is replaced, so the next start finds the id.
TEST_F(KitUtilTest, AnEmptyItemIsReplacedByANewId) {
  platform::SecureItem item;
  item.service = "com.quor.olvantracker";
  item.account = "auid";
  // Added without data, so the lookup succeeds but yields zero bytes, which is a different case
  // from a missing item.
  ASSERT_EQ(platform::SecureItemStore::shared().add(item), platform::kSecSuccess);
  std::string first = getAuid();
  EXPECT_EQ(first.size(), 32u);
  auto stored = storedAuid();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 36u);
  EXPECT_EQ(replaceAll(*stored, "-", ""), first);
}

// A store that can neither read nor keep anything, until it is repaired.
class BrokenStore : public AuidStore {
 public:
  std::optional<std::string> read() override { return working ? value : std::nullopt; }
  // Counts failed attempts too, which lets the test see that getAuid tries again.
  bool write(const std::string& auid) override {
    ++writes;
    if (working) value = auid;
    return working;
  }
  bool working = false;
  std::optional<std::string> value;
  int writes = 0;
};

TEST_F(KitUtilTest, AuidStaysTheSameForTheRunWhenTheStoreFails) {
  auto store = std::make_shared<BrokenStore>();
  setAuidStore(store);
  std::string first = getAuid();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(getAuid(), first);
  EXPECT_EQ(store->writes, 2);  // tried again on the later call
  // Reading works from here on but still finds nothing, as no earlier write was kept. The next
  // call must therefore write the id already in use rather than make a new one.
  store->working = true;
  EXPECT_EQ(getAuid(), first);
  EXPECT_EQ(replaceAll(store->value.value_or(""), "-", ""), first);
}

TEST_F(KitUtilTest, ReplaceAll) {
  // The "aaa" row would never finish if replaced text were scanned again, since "aa" contains the
  // pattern.
  const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"A-B-C-", "-", "", "ABC"},
      {"----", "-", "", ""},
      {"abc", "-", "", "abc"},
      {"", "-", "", ""},
      {"aaa", "a", "aa", "aaaaaa"},  // replacements are not scanned again
      {"abab", "ab", "x", "xx"},
  };
  for (const auto& c : cases) EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
}

TEST_F(KitUtilTest, CurrentTimeInMilliseconds) {
  // The fractions .5 and .25 are exact in binary, so rounding can't blur the expected
  // milliseconds.
  platform::RunLoop::main().setWallSeconds(1'700'000'001.5);
  EXPECT_EQ(getCurrentTimeMs(), 1'700'000'001'500);
  platform::RunLoop::main().advance(0.25);
  EXPECT_EQ(getCurrentTimeMs(), 1'700'000'001'750);
}

TEST_F(KitUtilTest, MakeDirsCreatesWhatIsMissing) {
  const struct {
    std::vector<std::string> existing;
    std::string path;
  } cases[] = {
      {{}, "a/b/c"},
      {{"a"}, "a/b/c"},
      {{"a", "a/b", "a/b/c"}, "a/b/c/"},
      {{}, "x//y/"},
  };
  for (const auto& c : cases) {
    fs::path base = root_ / "dirs";
    fs::remove_all(base);
    fs::create_directories(base);
    // Mode 0700 differs from the 0755 passed to makeDirs, so the mode tells afterwards who made
    // each directory.
    for (const auto& dir : c.existing) ASSERT_EQ(::mkdir((base / dir).c_str(), 0700), 0);
    makeDirs((base / c.path).string(), 0755);
    // Walks from the deepest directory up to the base, so every level is checked. A path with a
    // trailing slash has an empty last part, which is skipped.
    for (fs::path p = base / c.path; p != base; p = p.parent_path()) {
      if (p.filename().empty()) continue;
      struct stat st{};
      ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      // Turns the full path back into the form used in the table, such as "a/b", to look it up
      // there.
      bool preexisting = std::find(c.existing.begin(), c.existing.end(), fs::relative(p, base).string()) !=
                         c.existing.end();
      // What was there keeps its mode; what was made gets the one asked for.
      EXPECT_EQ(st.st_mode & 0777, preexisting ? 0700u : 0755u) << p;
    }
  }
}

TEST_F(KitUtilTest, MakeDirsStopsAtAFile) {
  std::ofstream(root_ / "file") << "x";
  EXPECT_NE(makeDirs((root_ / "file/sub/deeper").string(), 0755), 0);
  // For a path that leads through a regular file, exists reports false and doesn't throw.
  EXPECT_FALSE(fs::exists(root_ / "file/sub"));
}

TEST_F(KitUtilTest, TaggedAndPlainLines) {
  logWithTag("MsgSender", "sock read error");
  logWithTag("MsgProc2", "%s:del file:%s success", "sndCachedfiles", "/a/b");
  logPlain("procQue err nwstatus:%d,msgpri:%d", 5, 1);
  // Compares the whole log, so an additional line would fail as well as a wrong one.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"[MsgSender] sock read error",
                                                  "[MsgProc2] sndCachedfiles:del file:/a/b success",
                                                  "procQue err nwstatus:5,msgpri:1"}));
}

TEST_F(KitUtilTest, AreaChoosesItsCollector) {
  platform::AppSettings settings;
  settings.collector = "fallback:1";
  settings.collectorHosts = {"home:80", "hk:81", "in:82", "ru:83", "us:84"};
  setSettings(settings);
  // Only areas 0, 1, 4 and 5 have a host of their own. All other values tried here, negative and
  // out of range ones included, go to the "us" entry, and the general collector is not used while
  // the entries are filled.
  const std::pair<int32_t, const char*> cases[] = {{0, "home:80"}, {1, "hk:81"}, {2, "us:84"}, {3, "us:84"},
                                                   {4, "in:82"},   {5, "ru:83"}, {7, "us:84"}, {11, "us:84"},
                                                   {-1, "us:84"},  {99, "us:84"}};
  for (auto [area, host] : cases) {
    setArea(area);
    // The area is kept as given: 99 reads back as 99 although it selects the "us" host.
    EXPECT_EQ(kitArea(), area);
    EXPECT_EQ(kitCollectorHost(), host) << area;
  }
}

TEST_F(KitUtilTest, AnAbsentAreaEntryFallsBackToTheCollector) {
  auto parsed = platform::AppSettings::fromJsonText(
      R"({"collector": "main.example:9000", "collectorHosts": {"home": "home.example"}})", "test");
  // The message is evaluated only when the check fails, which is when the variant holds the error
  // text. Otherwise std::get would throw.
  ASSERT_TRUE(std::holds_alternative<platform::AppSettings>(parsed)) << std::get<std::string>(parsed);
  setSettings(std::get<platform::AppSettings>(parsed));
  setArea(0);
  // Compares only the beginning, as the JSON entry names a host without a port.
  EXPECT_EQ(kitCollectorHost().rfind("home.example", 0), 0u) << kitCollectorHost();
  setArea(5);
  // Area 5 would take the "ru" entry, which the JSON leaves out, so the general collector steps
  // in.
  EXPECT_EQ(kitCollectorHost(), "main.example:9000");

  platform::AppSettings blank;
  blank.collector = "main:1";
  blank.collectorHosts = {"", "", "", "", ""};
  setSettings(blank);
  setArea(1);
  EXPECT_EQ(kitCollectorHost(), "main:1");
}

// Redirecting the process's own output is tried in a child process: a fresh
// one, since a lock another thread held at a plain fork stays held. The
// child checks the log itself, as its sandbox is its own; what it finds
// wrong it writes to the standard error it started with, which the test shows.
// An earlier run's log goes; a person's file in the log folder stays, and a
// link at the folder's name is replaced by a folder of the client's, never
// followed.
TEST_F(KitUtilTest, LogSwitchSendsOutputToANewFile) {
  // In this style the child runs the test again from the start until it reaches its own
  // EXPECT_EXIT. Code before that point runs in both processes, but the lambda is called only in
  // the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool logIsLink : {false, true}) {
    SCOPED_TRACE(logIsLink ? "Log a link" : "Log a folder");
    // Outside the macro, whose arguments the commas below would split.
    const auto child = [&] {
      const fs::path logDir = fs::path(getDocumentsPath()) / "Log";
      const PersonFolder person(fs::path(getDocumentsPath()).parent_path() / "person");
      std::set<std::string> kept;
      if (logIsLink) {
        fs::create_directory_symlink(person.path(), logDir);
      } else {
        fs::create_directories(logDir);
        // Near misses of the log name pattern: a different name, an extra suffix and a time
        // without seconds. They must survive, while the two entries below fit the pattern and must
        // go.
        kept = {"old.log", "2020-01-02 03:04:05.log.txt", "2020-01-02 03:04.log"};
        for (const auto& name : kept) std::ofstream(logDir / name) << "a person's";
        std::ofstream(logDir / "2020-01-02 03:04:05.log") << "earlier run";
        // A link with a log's name that points at a person's file: the link has to be removed and
        // its target left alone.
        fs::create_symlink(person.path() / "x.part", logDir / "2020-01-02 03:04:06.log");
      }
      // Taken before the switch, because afterwards the standard error descriptor leads to the
      // log.
      const int report = ::dup(STDERR_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);  // not a terminal
      const bool on = redirectOutputToLogFile("x86_64");
      std::printf("to stdout\n");
      std::fprintf(stderr, "to stderr\n");
      // Output to a file is buffered, so without this flush the text might not be in the log when
      // it is read below.
      std::fflush(nullptr);
      std::vector<fs::path> logs;
      std::set<std::string> others;
      for (const auto& e : fs::directory_iterator(logDir)) {
        const std::string name = e.path().filename().string();
        if (kept.count(name)) {
          others.insert(name);
        } else {
          // Whatever isn't on the kept list counts as a log, so an old log or link that was not
          // removed makes the count 2 and fails.
          logs.push_back(e.path());
        }
      }
      // Only the first fault is kept, and the order matters: logs[0] is read only once exactly one
      // log is known to exist.
      std::string fault = on ? "" : "the switch stayed off";
      if (fault.empty() && fs::is_symlink(logDir)) fault = "the link at Log stayed";
      if (fault.empty() && others != kept) fault = std::to_string(others.size()) + " of a person's files kept";
      if (fault.empty() && logs.size() != 1) fault = std::to_string(logs.size()) + " logs in the log folder";
      if (fault.empty()) {
        const std::string name = logs[0].filename().string();
        std::stringstream content;
        content << std::ifstream(logs[0]).rdbuf();
        // Checks the length, 23 characters, and the ending, but not the digits, which depend on
        // the time.
        if (name.size() != std::string("yyyy-MM-dd HH:mm:ss.log").size() || !name.ends_with(".log")) {
          fault = "log named " + name;
        } else if (content.str().find("to stdout") == std::string::npos ||
                   content.str().find("to stderr") == std::string::npos) {
          fault = "the log holds: " + content.str();
        }
      }
      // dprintf writes straight to the saved descriptor and so bypasses the redirected streams.
      if (!fault.empty()) ::dprintf(report, "%s\n", fault.c_str());
      ::dup2(report, STDOUT_FILENO);  // where a failed check below is told
      person.expectUntouched();
      // expectUntouched records its failures with the test framework, so they are added here. The
      // parent judges the child by its exit code alone.
      exitChild(fault.empty() && !::testing::Test::HasFailure());
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(KitUtilTest, LogSwitchStaysOffOnASimulator) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool on = redirectOutputToLogFile("iPhone Simulator");
        exitChild(!on && !fs::exists(fs::path(getDocumentsPath()) / "Log"));
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qf::tracker
