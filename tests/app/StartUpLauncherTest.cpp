/*
 * Starts the built client as a child process, feeds it a script and checks its exit status, its
 * output and its errors. SetUp starts a TLS server on loopback and writes a settings file into a
 * new sandbox, which points the client at that server and its certificate. Each script run is a
 * process of its own, so runs within a test share the sandbox and the server but no memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/process/ChildProcess.h"

namespace qf::app::test {
namespace {

namespace fs = std::filesystem;
using qf::testing::ChildProcess;
using nlohmann::json;

// The launcher's client start against a backend on loopback TLS whose
// certificate the settings pin.
class StartUpLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep tests that run side by side apart. Anything left under
    // the same name is removed first, so the client starts without stored state.
    dir_ = fs::temp_directory_path() / ("qf-startup-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sandbox");
    cert_ = qf::testing::CertificateFactory::selfSigned();
    // The server uses this same certificate, and the settings below name its DER file, so the
    // files must exist before the client starts.
    qf::testing::CertificateFactory::write(cert_, dir_ / "certs", "server");
    server_ = qf::testing::LoopbackServer::tls(cert_);
    // Answers any path with success and no data, so a start-up request needs no reply of its own.
    server_->setDefault([](const qf::testing::RecordedRequest&) {
      return qf::testing::Reply::json({{"result", 1}, {"data", nullptr}});
    });
    const std::string host = server_->hostAndPort();
    // All environments lead to the one server, so the choice of environment does not change where
    // requests go. The collector has a different port, so its traffic does not enter the request
    // counts.
    const json settings = {{"environment", 3},
                           {"hosts", {{"development", host}, {"test", host}, {"preProduction", host}, {"production", host}}},
                           {"pinnedCertificate", cert_.derFile.string()},
                           {"accountService", server_->baseUrl()},
                           {"accountServiceWebHost", host},
                           {"collector", "127.0.0.1:9"},
                           {"collectorConfigUrl", "http://127.0.0.1:9/config"}};
    // The temporary stream closes with this statement, so the settings are on disk before a child
    // reads them.
    std::ofstream(dir_ / "sandbox" / "settings.json") << settings.dump(2);
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }

  // The lone dash makes the launcher read the script from standard input.
  ChildProcess::Result runScript(const std::string& script) {
    return ChildProcess::run(
        {QORFINITY_EXE, "run", "--sandbox", (dir_ / "sandbox").string(), "--script", "-"}, script);
  }
  size_t requestsTo(const std::string& prefix) const {
    size_t n = 0;
    // rfind from position 0 yields 0 only for a path that begins with the prefix; the comparison
    // then adds 1.
    for (const auto& r : server_->requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }

  fs::path dir_;
  qf::testing::TestCertificate cert_;
  std::unique_ptr<qf::testing::LoopbackServer> server_;
};

TEST_F(StartUpLauncherTest, ScriptedRunStartsTheClientWithTheGuideHidingTheFourTabs) {
  // The guide's pictures hide Home and the tabs: not listed, not tapped.
  const auto r = runScript("idle\ndump\ntap 登录/注册\nquit\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("script line 3: nothing on screen shows \"登录/注册\""), std::string::npos) << r.err;
  EXPECT_EQ(requestsTo("/api/extra/systemParams/v3/"), 1u);
  EXPECT_NE(r.out.find("<ZQRStartUpGuideView>"), std::string::npos);
  // The last text starts with an equals sign to match a property in the dump; the bare words also
  // stand in the echoed tap line.
  for (const char* hidden :
       {"title=\"首页\"", "title=\"理财\"", "title=\"发现\"", "title=\"我的\"", "=\"登录/注册\""}) {
    EXPECT_EQ(r.out.find(hidden), std::string::npos) << hidden;
  }
}

TEST_F(StartUpLauncherTest, ShellScriptCommands) {
  // Three drags from right to left turn the guide's pages, the tap on its button ends it, and the
  // advance lets it leave before the dump.
  const auto r = runScript(
      "idle\n"
      "drag 300,300 40,300\ndrag 300,300 40,300\ndrag 300,300 40,300\n"
      "tap #welcome_button\nadvance 2\n"
      "route qorfinity://NoSuchRoute/here\n"
      "open unknownapp://x\n"
      "notify {\"aps\":{\"alert\":\"banner text\"}}\n"
      "dump\n"
      "background\nforeground\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("<ZQRStartUpGuideView>"), std::string::npos) << "the guide ended";
  for (const char* title : {"title=\"首页\"", "title=\"理财\"", "title=\"发现\"", "title=\"我的\""}) {
    EXPECT_NE(r.out.find(title), std::string::npos) << title;
  }
  // A route or address that cannot be opened prints NO but does not fail the line, as the status
  // of 0 shows.
  EXPECT_NE(r.out.find("> route qorfinity://NoSuchRoute/here\nNO\n"), std::string::npos);
  EXPECT_NE(r.out.find("> open unknownapp://x\nNO\n"), std::string::npos);
  EXPECT_NE(r.out.find("text=\"banner text\""), std::string::npos);
}

TEST_F(StartUpLauncherTest, OverDeepNotificationsAreRefusedWithOneLineAndTheClientRunsOn) {
  const std::string refusal = "remote notification: the payload is nested deeper than 512 levels; ignored";
  // With a limit of 512 levels, 600 lies a little above it and the others far beyond, where
  // handling one level per nested call could exhaust the stack.
  for (const size_t depth : {600u, 10000u, 30000u}) {
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // In an extra key, and in the two keys the client reads.
    for (const std::string& payload : {R"({"aps":{"alert":"deep"},"extra":)" + deep + "}",
                                       R"({"aps":{"alert":"deep"},"displayCode":)" + deep + "}",
                                       R"({"aps":{"alert":"deep"},"messageId":)" + deep + "}"}) {
      // Only the first 40 characters name the case; a whole payload can be 60,000 brackets long.
      SCOPED_TRACE(payload.substr(0, 40) + " at " + std::to_string(depth));
      // Active, then in the background; the sound banner after shows the client still runs.
      const auto r = runScript("idle\nnotify " + payload + "\nbackground\nnotify " + payload +
                               "\nforeground\nnotify {\"aps\":{\"alert\":\"still here\"}}\ndump\nquit\n");
      ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
      // The deep payload is sent twice, once active and once in the background, so exactly two
      // refusals are due.
      size_t refusals = 0;
      for (size_t at = r.err.find(refusal); at != std::string::npos; at = r.err.find(refusal, at + 1)) ++refusals;
      EXPECT_EQ(refusals, 2u);
      // The alert text itself is harmless, so its absence shows that the whole notification was
      // dropped and not just the deep key. Searching for the property form skips the echoed notify
      // lines.
      EXPECT_EQ(r.out.find("text=\"deep\""), std::string::npos);
      EXPECT_NE(r.out.find("text=\"still here\""), std::string::npos);
    }
  }
}

TEST_F(StartUpLauncherTest, ShellScriptErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"idle\nnotify {not json\n", "script line 2: not a JSON object"},
      {"drag 10,10\n", "script line 1: drag needs at least two points"},
      {"drag 10,10 x,y\n", "script line 1: not a point"},
      {"tap #no_such_id\n", "script line 1: nothing on screen has the identifier #no_such_id"},
      {"frobnicate\n", "script line 1: unknown command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto r = runScript(c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qf::app::test
