#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Commands.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/process/ChildProcess.h"

namespace qf::app::test {
namespace {

namespace fs = std::filesystem;
using qf::testing::ChildProcess;

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("qf-launcher-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sandbox");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path) << text;
    return path;
  }

  // `run --sandbox <fresh> --script -` plus `extra`, with `script` on stdin.
  ChildProcess::Result runScript(const std::string& script, std::vector<std::string> extra = {},
                                 const std::string& exe = QORFINITY_EXE) {
    std::vector<std::string> argv{exe, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", "-"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return ChildProcess::run(argv, script);
  }

  fs::path dir_;
};

TEST_F(LauncherTest, HelpListsTheSubcommands) {
  for (const char* flag : {"--help", "-h", "help"}) {
    const auto r = ChildProcess::run({QORFINITY_EXE, flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.out.find("run [--settings FILE] [--sandbox DIR] [--script FILE|-]"), std::string::npos) << r.out;
  }
  const auto runHelp = ChildProcess::run({QORFINITY_EXE, "run", "--help"});
  EXPECT_EQ(runHelp.status, 0);
  EXPECT_NE(runHelp.out.find("advance SECONDS, dump, quit"), std::string::npos) << runHelp.out;
  // The demo explains each of its options, as `run` does.
  for (const char* flag : {"--help", "-h"}) {
    const auto demoHelp = ChildProcess::run({QORFINITY_EXE, "demo", flag});
    EXPECT_EQ(demoHelp.status, 0) << flag;
    EXPECT_EQ(demoHelp.out.rfind("usage: qorfinity demo [--sandbox DIR] [--script FILE|-] [--verbose]\n", 0), 0u)
        << demoHelp.out;
    for (const char* option : {"\n  --sandbox DIR  ", "\n  --script FILE|-  ", "\n  --verbose  "}) {
      EXPECT_NE(demoHelp.out.find(option), std::string::npos) << option << "\n" << demoHelp.out;
    }
  }
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{QORFINITY_EXE, "request", "--help"},
        std::vector<std::string>{QORFINITY_EXE, "request", "--settings", "none.json", "-h"}}) {
    const auto requestHelp = ChildProcess::run(words);
    EXPECT_EQ(requestHelp.status, 0) << requestHelp.err;
    EXPECT_NE(requestHelp.out.find("usage: qorfinity request"), std::string::npos) << requestHelp.out;
    EXPECT_NE(requestHelp.out.find("--signed"), std::string::npos) << requestHelp.out;
    // Both forms of PATH the command takes.
    EXPECT_NE(requestHelp.out.find("a path on the configured rest host"), std::string::npos) << requestHelp.out;
    EXPECT_NE(requestHelp.out.find("absolute http(s) address"), std::string::npos) << requestHelp.out;
  }
}

// Every command the script runner has, as `run --help` lists them, has its
// row in the README's table of script commands.
TEST_F(LauncherTest, TheReadmeListsEveryScriptCommand) {
  const auto help = ChildProcess::run({QORFINITY_EXE, "run", "--help"});
  ASSERT_EQ(help.status, 0);
  const auto listed = help.out.find("script commands: ");
  ASSERT_NE(listed, std::string::npos) << help.out;
  std::ifstream in(fs::path(QORFINITY_SOURCE_DIR) / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(readme.empty());
  const std::string list = help.out.substr(listed + 17, help.out.find('\n', listed) - listed - 17);
  int commands = 0;
  for (size_t from = 0; from < list.size();) {
    const size_t end = std::min(list.find(", ", from), list.size());
    const std::string usage = list.substr(from, end - from);
    const std::string command = usage.substr(0, usage.find(' '));
    from = end + 2;
    ++commands;
    // A row of its own (`| `tap TEXT` / …`), or beside its twin (`background`, `foreground`).
    bool row = false;
    for (const std::string& cell : {"\n| `" + command + "`", "\n| `" + command + " ", ", `" + command + "` |"}) {
      row = row || readme.find(cell) != std::string::npos;
    }
    EXPECT_TRUE(row) << command;
  }
  EXPECT_GE(commands, 18) << list;
}

TEST_F(LauncherTest, BadCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "usage: qorfinity COMMAND"},
      {{"launch"}, "unknown command \"launch\""},
      {{"run", "--loud"}, "unknown option \"--loud\""},
      {{"run", "--settings"}, "--settings needs a value"},
      {{"run", "--script", ""}, "--script needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{QORFINITY_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = ChildProcess::run(argv);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Every subcommand words a fault of its options alike, and ends with its usage.
TEST_F(LauncherTest, EverySubcommandWordsABadOptionAlike) {
  const std::pair<std::vector<std::string>, std::string> faults[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--sandbox"}, "--sandbox needs a value"},
      {{"--settings", "none.json", "--\x1b[2J"}, "unknown option \"--\\x1b[2J\""},
  };
  for (const auto& command : kSubcommands) {
    for (const auto& [words, message] : faults) {
      // `demo` takes no settings file.
      if (words[0] == "--settings" && std::string(command.name) == "demo") continue;
      std::vector<std::string> argv{QORFINITY_EXE, command.name};
      argv.insert(argv.end(), words.begin(), words.end());
      const auto r = ChildProcess::run(argv);
      EXPECT_EQ(r.status, 2) << command.name << " " << message;
      EXPECT_EQ(r.err, std::string("qorfinity ") + command.name + ": " + message + "\nusage: qorfinity " +
                           command.usage + "\n");
    }
  }
}

// Output that cannot be written (a full disk, or no standard output at all:
// `>&-`) fails the command, whichever it is, with one line on standard
// error naming standard output and why; an error an earlier write met fails
// it as much as one at the end. Without a standard output, no file the
// command opens (the sandbox's lock) takes its number and its output. A
// closed pipe (`| head`) ends it as it always has, without a word: SIGPIPE
// ends it at the write, or, the signal ignored, its own status stands.
TEST_F(LauncherTest, OutputThatCannotBeWrittenFailsTheCommand) {
  struct Command {
    const char* prefix;  // of its messages
    std::vector<std::string> words;
    std::string input = "";
  };
  const Command commands[] = {
      {"qorfinity: ", {"--help"}},
      {"qorfinity run: ", {"run", "--help"}},
      {"qorfinity request: ", {"request", "--help"}},
      // Flushed at every command: its last flush finds nothing left to write.
      {"qorfinity run: ", {"run", "--sandbox", (dir_ / "sandbox").string(), "--script", "-"},
       "dump\nadvance 1\ndump\nquit\n"},
  };
  enum class Output { Full, Closed, ClosedPipe, ClosedPipeSigpipeIgnored };
  for (const Command& command : commands) {
    for (const Output output : {Output::Full, Output::Closed, Output::ClosedPipe, Output::ClosedPipeSigpipeIgnored}) {
      std::vector<std::string> argv{QORFINITY_EXE};
      std::string named = "output " + std::to_string(static_cast<int>(output)) + ":";
      for (const auto& word : command.words) {
        argv.push_back(word);
        named += " " + word;
      }
      SCOPED_TRACE(named);
      ChildProcess child(argv);
      if (output == Output::Full) child.outputToFile("/dev/full");
      else if (output == Output::Closed) child.closeOutputDescriptor();
      else child.closeOutputUnread();
      if (output == Output::ClosedPipeSigpipeIgnored) child.ignoreSigpipe();
      fs::remove(dir_ / "sandbox" / ".lock");
      ASSERT_TRUE(child.start());
      child.writeInput(command.input);
      const auto r = child.finish();
      if (output == Output::Full || output == Output::Closed) {
        const std::string said = std::string(command.prefix) + "cannot write standard output: " +
                                 (output == Output::Full ? "No space left on device" : "Bad file descriptor") + "\n";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.err.ends_with(said)) << r.err;
        EXPECT_EQ(r.err.find("standard output"), r.err.rfind("standard output")) << "said once\n" << r.err;
        if (const fs::path lock = dir_ / "sandbox" / ".lock"; fs::exists(lock)) {
          EXPECT_EQ(fs::file_size(lock), 0u) << "the lock holds none of the output";
        }
        continue;
      }
      EXPECT_EQ(r.status, output == Output::ClosedPipe ? 128 + SIGPIPE : 0) << r.err;
      EXPECT_EQ(r.err.find("standard output"), std::string::npos) << r.err;
    }
  }
}

TEST_F(LauncherTest, ScriptedRunReportsTheEnvironmentAndQuits) {
  const auto r = runScript("quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("environment: 3 production"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("settings: built-in"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sandbox: " + (dir_ / "sandbox").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("transport: https, pinned certificate Attachments/qu.der"), std::string::npos) << r.out;
}

// The resources hold no certificate of their own: a start whose pin is not
// there says so once, naming the file and the setting that gives one; a
// start with a deployment's pin says nothing.
TEST_F(LauncherTest, AStartWithoutItsPinnedCertificateSaysSoOnce) {
  auto certificate = qf::testing::CertificateFactory::selfSigned();
  qf::testing::CertificateFactory::write(certificate, dir_, "pin");
  const auto missing = (dir_ / "no-such.der").string();
  struct Row {
    const char* name;
    std::optional<std::string> pin;  // none: the built-in one
    std::optional<std::string> warning;
  };
  const Row rows[] = {
      {"built-in", std::nullopt,
       "qorfinity run: the pinned certificate Attachments/qu.der cannot be found; no https connection is made to a "
       "host without its own pin in \"hostPins\" until the setting \"pinnedCertificate\" names one\n"},
      {"a file that is not there", missing, "the pinned certificate " + missing + " cannot be found; "},
      {"a certificate", certificate.derFile.string(), std::nullopt},
  };
  for (const auto& row : rows) {
    std::vector<std::string> extra;
    if (row.pin)
      extra = {"--settings", write("settings.json", "{\"pinnedCertificate\": \"" + *row.pin + "\"}").string()};
    const auto r = runScript("quit\n", extra);
    EXPECT_EQ(r.status, 0) << row.name << "\n" << r.err;
    const auto first = r.err.find("the pinned certificate ");
    if (!row.warning) {
      EXPECT_EQ(first, std::string::npos) << row.name << "\n" << r.err;
      continue;
    }
    EXPECT_NE(r.err.find(*row.warning), std::string::npos) << row.name << "\n" << r.err;
    EXPECT_NE(first, std::string::npos) << row.name;
    EXPECT_EQ(r.err.find("the pinned certificate ", first + 1), std::string::npos) << row.name << "\n" << r.err;
  }
}

TEST_F(LauncherTest, AdvanceMovesTheVirtualClockExactly) {
  const auto r = runScript("# warm up\n\ndump\nadvance 2.5\nadvance 0\nadvance 3600\ndump\nquit\ndump\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto first = r.out.find("clock: 0.000 s");
  const auto second = r.out.find("clock: 3602.500 s");
  ASSERT_NE(first, std::string::npos) << r.out;
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_LT(first, second);
  // Nothing runs after quit: exactly two dumps.
  EXPECT_EQ(r.out.find("clock: ", second + 1), std::string::npos) << r.out;

  // A year at a time, the clock is printed in full.
  std::string years;
  for (int i = 0; i < 40; ++i) years += "advance 31536000\n";
  const auto far = runScript(years + "dump\n");
  EXPECT_EQ(far.status, 0) << far.err;
  EXPECT_NE(far.out.find("clock: 1261440000.000 s"), std::string::npos) << far.out;
}

TEST_F(LauncherTest, ScriptErrorsStopWithTheLineNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"dump\njump 3\nquit\n", "script line 2: unknown command \"jump\""},
      // A word mistyped points to the list of them.
      {"tapp 我的\n", "script line 1: unknown command \"tapp\" (see qorfinity run --help)\n"},
      {"advance\n", "script line 1: usage: advance SECONDS"},
      {"advance -1\n", "usage: advance SECONDS"},
      {"advance 1s\n", "usage: advance SECONDS"},
      {"advance nan\n", "usage: advance SECONDS"},
      {"quit now\n", "usage: quit"},
      {"tap \"unclosed\n", "script line 1: unterminated quote"},
      {"page\n", "script line 1: page needs a script (usage: page SCRIPT)"},
      {"page native.webBroswerToApp('{}')\n", "script line 1: no web page with a document is on screen"},
      // At most a year per command, so the clock cannot overflow.
      {"advance 31536001\n", "script line 1: usage: advance SECONDS"},
      {"advance 1e308\n", "usage: advance SECONDS"},
      {"advance inf\n", "usage: advance SECONDS"},
      // Nothing of the script reaches the terminal unescaped.
      {"\x1b[2Jboom\n", "script line 1: unknown command \"\\x1b[2Jboom\""},
  };
  for (const auto& [script, message] : cases) {
    const auto r = runScript(script);
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_NE(r.err.find(message), std::string::npos) << script << "\n got: " << r.err;
    // The usage follows wrong words only, not a line that failed otherwise.
    EXPECT_EQ(r.err.find("(usage") != std::string::npos, std::string(message).find("(usage") != std::string::npos)
        << script << "\n got: " << r.err;
  }
}

TEST_F(LauncherTest, ScriptEndWithoutQuitEndsTheRun) {
  const auto scriptFile = write("demo.script", "advance 1\ndump\n");
  const auto r = ChildProcess::run(
      {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", scriptFile.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("clock: 1.000 s"), std::string::npos) << r.out;

  const auto missing = ChildProcess::run(
      {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", (dir_ / "none").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("qorfinity run: cannot read script " + (dir_ / "none").string() +
                             ": No such file or directory"),
            std::string::npos)
      << missing.err;
  if (::geteuid() != 0) {
    const auto locked = write("locked.script", "quit\n");
    fs::permissions(locked, fs::perms::none);
    const auto unreadable = ChildProcess::run(
        {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", locked.string()});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find(locked.string() + ": Permission denied"), std::string::npos) << unreadable.err;
  }

  // A folder reads as nothing at all; it must not pass for an empty script.
  const auto folder = ChildProcess::run(
      {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", dir_.string()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("cannot read script " + dir_.string() + ": it is a directory"), std::string::npos)
      << folder.err;

  // An endless line (a device named as the script) is refused, not gathered.
  const auto endless = ChildProcess::run(
      {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", "/dev/zero"});
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("script line 1: longer than"), std::string::npos) << endless.err;
}

TEST_F(LauncherTest, SettingsComeFromTheOptionOrTheSandbox) {
  write("sandbox/settings.json", R"({"environment": 1, "hosts": {"test": "test.example.org:8080"}})");
  const auto fromSandbox = runScript("quit\n");
  EXPECT_EQ(fromSandbox.status, 0) << fromSandbox.err;
  EXPECT_NE(fromSandbox.out.find("environment: 1 test"), std::string::npos) << fromSandbox.out;
  EXPECT_NE(fromSandbox.out.find("rest host: test.example.org:8080"), std::string::npos) << fromSandbox.out;

  const auto option = write("other.json", R"({"environment": 2})");
  const auto fromOption = runScript("quit\n", {"--settings", option.string()});
  EXPECT_EQ(fromOption.status, 0) << fromOption.err;
  EXPECT_NE(fromOption.out.find("environment: 2 pre-production"), std::string::npos) << fromOption.out;
}

TEST_F(LauncherTest, BadSettingsStopTheStartWithAMessage) {
  const std::pair<std::string, const char*> cases[] = {
      {R"({"environment": 1, "colour": "red"})", "unknown key \"colour\""},
      {"{\"environment\": 1,", "not valid JSON"},
      {R"({"secrets": {"accountTokenSalt": "tooShortSecretValue"}})", "\"secrets.accountTokenSalt\""},
  };
  for (const auto& [text, message] : cases) {
    const auto file = write("bad.json", text);
    const auto r = runScript("quit\n", {"--settings", file.string()});
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tooShortSecretValue"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("environment:"), std::string::npos) << r.out;
  }
  const auto missing = runScript("quit\n", {"--settings", (dir_ / "absent.json").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read settings file"), std::string::npos) << missing.err;

  // Endless or unsuitable files are refused at once, naming the file.
  for (const std::string& path : {std::string("/dev/zero"), dir_.string()}) {
    const auto r = runScript("quit\n", {"--settings", path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_NE(r.err.find("settings file " + path + ": it is not a regular file"), std::string::npos) << r.err;
  }
}

TEST_F(LauncherTest, SettingsTextThatReachesTheTerminalIsEscaped) {
  const auto file = write("bad.json", "{\"a\\u001b]0;title\\u0007\\u001b[2J\": 1}");
  const auto r = runScript("quit\n", {"--settings", file.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\a'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("unknown key \"a\\x1b]0;title\\x07\\x1b[2J\""), std::string::npos) << r.err;
}

TEST_F(LauncherTest, DamagedLocalStateIsReportedAtStartAndSetAside) {
  const auto preferences = dir_ / "sandbox" / "Library" / "Preferences";
  fs::create_directories(preferences);
  // 30,000 levels overflow the stack of a recursive copy on every start.
  write("sandbox/Library/Preferences/defaults.json",
        R"({"format":"qorfinity-defaults","version":1,"values":{"k":{"type":"array","value":)" +
            std::string(30000, '[') + std::string(30000, ']') + "}}}");
  fs::create_directories(dir_ / "sandbox" / "Keychain");
  write("sandbox/Keychain/items.bin", "not a store");
  write("sandbox/Keychain/items.key", std::string(32, 'k'));

  const auto first = runScript("quit\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("user defaults file"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("secure item store"), std::string::npos) << first.err;
  EXPECT_TRUE(fs::exists(preferences / "defaults.json.corrupt"));
  EXPECT_TRUE(fs::exists(dir_ / "sandbox" / "Keychain" / "items.bin.corrupt"));

  const auto second = runScript("quit\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("corrupt"), std::string::npos) << second.err;
}

TEST_F(LauncherTest, RealTimeRunEndsOnTerminationSignal) {
  for (int signo : {SIGTERM, SIGINT}) {
    ChildProcess child({QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string()});
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.waitForOutput("transport: ")) << "signal " << signo;
    ASSERT_TRUE(child.signal(signo));
    const auto r = child.finish();
    EXPECT_EQ(r.status, 0) << "signal " << signo << ": " << r.err;
  }
}

TEST_F(LauncherTest, WorksFromAnInstall) {
  const auto prefix = dir_ / "prefix";
  const auto install = ChildProcess::run({QORFINITY_CMAKE_COMMAND, "--install", QORFINITY_BUILD_DIR, "--prefix",
                                          prefix.string(), "--component", "qorfinity"});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const auto exe = (prefix / "bin" / "qorfinity").string();
  EXPECT_EQ(ChildProcess::run({exe, "--help"}).status, 0);
  EXPECT_TRUE(fs::exists(prefix / "bin" / "qorfinity-script-host")) << "the host is installed beside it";
  const auto r = runScript("quit\n", {}, exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("environment: 3 production"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("script host:"), std::string::npos) << r.err;
  if (fs::exists(fs::path(QORFINITY_SOURCE_DIR) / "resources")) {
    EXPECT_NE(r.out.find("resources: " + (prefix / "share" / "qorfinity" / "resources").string()),
              std::string::npos)
        << r.out;
  }
}

TEST_F(LauncherTest, ALauncherWithoutItsHostSaysSoAndStartsNoOtherHost) {
  // The build's own host exists all along: a launcher copied away from it
  // must not find it anyway.
  fs::create_directories(dir_ / "alone");
  const auto exe = dir_ / "alone" / "qorfinity";
  fs::copy_file(QORFINITY_EXE, exe);
  const auto r = runScript("quit\n", {}, exe.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("script host: no qorfinity-script-host beside the program (" + (dir_ / "alone").string() +
                       "); page scripts and coupon rules fail"),
            std::string::npos)
      << r.err;
}

// A script host whose client is gone before it could tell it to die with it
// serves nothing and says nothing: its standard error is the gone client's,
// often a terminal others still write to. One started wrongly says why.
TEST_F(LauncherTest, AScriptHostWhoseClientIsGoneEndsUnsaid) {
  const auto host = (fs::path(QORFINITY_EXE).parent_path() / "qorfinity-script-host").string();
  // Its parent is this test, not the process it names.
  const auto orphan = ChildProcess::run({host, "--client=" + std::to_string(::getppid())});
  EXPECT_EQ(orphan.status, 1);
  EXPECT_EQ(orphan.err, "");
  const auto unnamed = ChildProcess::run({host});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_EQ(unnamed.err, "qorfinity-script-host: serves nothing: no client named (--client=PID)\n");
}

}  // namespace
}  // namespace qf::app::test
