/*
 * Runs the built `qorfinity request` command as a child process and checks what shows from
 * outside: exit status, standard output, standard error, and the requests that reach a TLS server
 * inside the test process. The fixture gives each test its own folder with a sandbox, a
 * self-signed certificate and a settings file that names that server as the production host and
 * pins its certificate. The last test first stores a login in the sandbox from this process, so
 * that the next child finds it there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASUserManager.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SecureItemStore.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/process/ChildProcess.h"

namespace qf::app::test {
namespace {

namespace fs = std::filesystem;
using qf::testing::ChildProcess;
using nlohmann::json;
using qf::testing::CertificateFactory;
using qf::testing::LoopbackServer;
using qf::testing::Reply;

// `qorfinity request` as a child process against a pinned TLS loopback server.
class RequestCommandTest : public ::testing::Test {
 protected:
  // The order matters: the certificate is written before its derFile path goes into the settings,
  // and the server exists before writeSettings asks for its host and port. The process id and test
  // name in the folder keep parallel runs apart, and remove_all clears what an earlier run of the
  // same name left.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("qf-request-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sandbox");
    cert_ = CertificateFactory::selfSigned();
    CertificateFactory::write(cert_, dir_, "server");
    server_ = LoopbackServer::tls(cert_);
    settings_ = writeSettings(cert_.derFile);
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }

  // Writes settings that differ only in the pinned certificate. The file is named after the pin's
  // stem, so a pin `other.der` gives `settings-other.json` and leaves the fixture's default file
  // as it is.
  fs::path writeSettings(const fs::path& pin) {
    json settings = {{"hosts", {{"production", server_->hostAndPort()}}}, {"pinnedCertificate", pin.string()}};
    fs::path path = dir_ / ("settings-" + pin.stem().string() + ".json");
    std::ofstream(path) << settings.dump();
    return path;
  }

  // Runs the command to its end in the fixture's sandbox. `words` follow the fixed options, so
  // they may hold further options as well as the path and the `key=value` pairs. An empty
  // `settings` means the fixture's own file.
  ChildProcess::Result request(std::vector<std::string> words, const fs::path& settings = {}) {
    std::vector<std::string> argv{QORFINITY_EXE, "request", "--settings", (settings.empty() ? settings_ : settings).string(),
                                  "--sandbox", (dir_ / "sandbox").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return ChildProcess::run(argv);
  }

  fs::path dir_;
  qf::testing::TestCertificate cert_;
  std::unique_ptr<LoopbackServer> server_;
  fs::path settings_;
};

TEST_F(RequestCommandTest, PrintsTheOutcome) {
  struct Case {
    const char* name;
    Reply reply;
    std::string out;
    int status;
  };
  // Data is printed on a second line with its keys in byte order, hence `list`, `n`, `名` whatever
  // order the server sent. U+009B is two bytes in UTF-8, so it is escaped as `\xc2\x9b`. Of 5000
  // characters the first 1000 are kept before the cut mark.
  const Case cases[] = {
      {"ok_without_data", Reply::text(R"({"result":1})", "application/json"), "ok\n", 0},
      {"ok_with_data", Reply::text(R"({"result":1,"data":{"名":"值","n":1.5,"list":[1]}})", "application/json"),
       "ok\n{\"list\":[1],\"n\":1.5,\"名\":\"值\"}\n", 0},
      {"expired_login", Reply::text(R"({"result":0,"code":1014})", "application/json"),
       "error 1014 长时间未登录，请重新登录\n", 1},
      {"message_on_one_line", Reply::text(R"({"result":0,"code":-5,"message":"a\nb\r\nc"})", "application/json"),
       "error -5 a\\nb\\r\\nc\n", 1},
      // Nothing a server says can clear the screen, ring the bell or flood the terminal.
      {"message_escaped",
       Reply::text(R"({"result":0,"code":-5,"message":"\u001b[2J\u0007\u009b31m"})", "application/json"),
       "error -5 \\x1b[2J\\x07\\xc2\\x9b31m\n", 1},
      {"message_cut",
       Reply::text(R"({"result":0,"code":-5,"message":")" + std::string(5000, 'm') + "\"}", "application/json"),
       "error -5 " + std::string(1000, 'm') + "...[cut]\n", 1},
      {"format_error", Reply::text("[]", "application/json"), "error 2 服务异常，请一会再试\n", 1},
      {"status_error", Reply::text(R"({"result":1})", "application/json", 502), "error 1 网络连接失败，请稍后重试\n", 1},
  };
  for (const auto& c : cases) {
    server_->route("/api/thing/", c.reply);
    auto result = request({"api/thing/"});
    EXPECT_EQ(result.out, c.out) << c.name << "\n" << result.err;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
  // The 502 reply of the last case is still routed. Standard output showed only the general
  // message, so the status code has to be found on standard error.
  auto transportError = request({"api/thing/"});
  EXPECT_NE(transportError.err.find("502"), std::string::npos) << transportError.err;
}

// Started without a standard output (`>&-`), the command's answer goes
// nowhere, least of all into its sandbox's lock, which is the first file it
// opens: it fails, saying once that standard output could not be written.
TEST_F(RequestCommandTest, WithoutAStandardOutputItFailsAndFillsNoFile) {
  server_->route("/api/thing/", Reply::text(R"({"result":1,"data":{"said":"the answer"}})", "application/json"));
  // Built by hand rather than through request(), since the descriptor has to be closed before the
  // child starts.
  ChildProcess child({QORFINITY_EXE, "request", "--settings", settings_.string(), "--sandbox",
                      (dir_ / "sandbox").string(), "api/thing/"});
  child.closeOutputDescriptor();
  ASSERT_TRUE(child.start());
  const auto r = child.finish();
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string said = "qorfinity request: cannot write standard output: Bad file descriptor\n";
  EXPECT_TRUE(r.err.ends_with(said)) << r.err;
  // The first and the last occurrence at the same place mean the text is there exactly once.
  EXPECT_EQ(r.err.find("standard output"), r.err.rfind("standard output")) << "said once\n" << r.err;
  EXPECT_EQ(server_->requestCount(), 1u);
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "sandbox")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("the answer"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(fs::file_size(dir_ / "sandbox" / ".lock"), 0u);
}

// The server presents the fixture's certificate while the settings pin another one. The connection
// is given up before an HTTP request is sent, so the server counts none, and standard output has
// the same general message as for a bad status.
TEST_F(RequestCommandTest, WrongPinReachesNothing) {
  auto other = CertificateFactory::selfSigned();
  CertificateFactory::write(other, dir_, "other");
  auto result = request({"api/thing/"}, writeSettings(other.derFile));
  EXPECT_EQ(result.out, "error 1 网络连接失败，请稍后重试\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(server_->requestCount(), 0u);
}

TEST_F(RequestCommandTest, APinThatIsNotARegularFileFailsAtOnce) {
  const fs::path fifo = dir_ / "pin.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A device or FIFO would never end; a folder is no certificate either.
  for (const fs::path& pin : {fs::path("/dev/zero"), fifo, dir_}) {
    // The main pin is the server's real certificate, so only the `hostPins` entry can cause the
    // failure, and the message must name that key.
    json settings = {{"hosts", {{"production", server_->hostAndPort()}}},
                     {"pinnedCertificate", cert_.derFile.string()},
                     {"hostPins", {{"127.0.0.1", pin.string()}}}};
    const fs::path path = dir_ / "settings-pins.json";
    std::ofstream(path) << settings.dump();
    auto result = request({"api/thing/"}, path);
    EXPECT_EQ(result.status, 1) << pin;
    EXPECT_NE(result.err.find("\"hostPins.127.0.0.1\" is not a regular file"), std::string::npos) << result.err;
  }
  EXPECT_EQ(server_->requestCount(), 0u);
}

TEST_F(RequestCommandTest, SendsParametersSignedAndByPost) {
  // `note=a=b` splits at the first equals sign, giving the key `note` and the value `a=b`. The
  // appKey expected of the child is computed here from the same three parameters.
  json params = {{"version", "v1"}, {"pageNo", "2"}, {"note", "a=b"}};
  std::map<std::string, std::string> expected{{"version", "v1"}, {"pageNo", "2"}, {"note", "a=b"}};
  expected["appKey"] = *network::ZQRNetworkManager::makeAppKey(params);

  auto signedGet = request({"--signed", "api/q/", "version=v1", "pageNo=2", "note=a=b"});
  EXPECT_EQ(signedGet.status, 0) << signedGet.err;
  auto seen = server_->lastRequest().value();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.paramMap(), expected);
  EXPECT_EQ(seen.header("User-Agent").rfind("QorfinityTradeIOS/", 0), 0u);
  EXPECT_TRUE(seen.hasHeader("Content-Type"));

  auto post = request({"--post", "--signed", "api/p/", "version=v1", "pageNo=2", "note=a=b"});
  EXPECT_EQ(post.status, 0) << post.err;
  seen = server_->lastRequest().value();
  EXPECT_EQ(seen.method, "POST");
  // The target has no query string, so the parameters checked next came in the body.
  EXPECT_EQ(seen.target, "/api/p/");
  EXPECT_EQ(seen.paramMap(), expected);

  // An appKey given by the caller goes out as it is; `--signed` does not replace it with a
  // computed one.
  auto own = request({"--signed", "api/q/", "version=v1", "appKey=mine"});
  EXPECT_EQ(server_->lastRequest()->paramMap(), (std::map<std::string, std::string>{{"version", "v1"}, {"appKey", "mine"}}));

  auto absolute = request({server_->baseUrl() + "/abs/", "k=v"});
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_EQ(server_->lastRequest()->path, "/abs/");
}

TEST_F(RequestCommandTest, UsageAndSettingsErrorsExitTwoWithNothingOnStandardOutput) {
  std::ofstream(dir_ / "invalid.json") << "{ not json";
  struct Case {
    const char* name;
    std::vector<std::string> argv;
  };
  const std::string exe = QORFINITY_EXE;
  const std::string sandbox = (dir_ / "sandbox").string();
  const Case cases[] = {
      {"no_path", {exe, "request", "--settings", settings_.string()}},
      {"no_equals", {exe, "request", "--settings", settings_.string(), "api/x/", "novalue"}},
      {"empty_key", {exe, "request", "--settings", settings_.string(), "api/x/", "=v"}},
      {"repeated_key", {exe, "request", "--settings", settings_.string(), "api/x/", "a=1", "a=2"}},
      {"unknown_option", {exe, "request", "--bogus", "api/x/"}},
      {"unreadable_settings", {exe, "request", "--settings", (dir_ / "absent.json").string(), "api/x/"}},
      {"invalid_settings", {exe, "request", "--settings", (dir_ / "invalid.json").string(), "api/x/"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = c.argv;
    // Index 2 is just after `request`, so the sandbox option comes before each case's own words
    // and `no_path` still ends without a path.
    argv.insert(argv.begin() + 2, {"--sandbox", sandbox});
    auto result = ChildProcess::run(argv);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_FALSE(result.err.empty()) << c.name;
  }
  EXPECT_EQ(server_->requestCount(), 0u);
}

}  // namespace
}  // namespace qf::app::test

namespace qf::app::test {
namespace {

// What an earlier run of the client left in the sandbox: the account kit's
// saved session. Written in this process, which then lets go of the sandbox.
void storeSession(const fs::path& sandbox, const std::string& uid, const std::string& token) {
  // The session must go to files, since the child can read those in the sandbox but nothing in
  // this process's memory. The runtime starts on that sandbox before the user is saved, and the
  // shared manager is reset in between so that none from before the start is used.
  platform::SecureItemStore::setSharedStorage(platform::SecureItemStore::Storage::File);
  platform::Runtime::StartOptions start;
  start.sandboxRoot = sandbox;
  start.mainLoop = platform::RunLoop::Mode::Virtual;
  platform::Runtime::start(start);
  accountkit::RQASUserManager::resetShared();
  auto user = std::make_shared<accountkit::RQUserModel>(accountkit::RQUserModel::initWithDictionary({{"uid", uid}}));
  accountkit::RQASUserManager::defaultUserManager().saveUser(user, token, token);
  accountkit::RQASUserManager::resetShared();
  platform::SecureItemStore::resetShared();
  // Locking another folder makes this process let go of the sandbox, so that the child started
  // next can take it.
  ASSERT_EQ(platform::Runtime::lockSandbox(sandbox.parent_path() / "released"), std::nullopt);
}

// The same command runs twice in one sandbox, before and after a session is stored there, so the
// header's appearance is due to the stored session.
TEST_F(RequestCommandTest, SendsTheSessionStoredInItsSandbox) {
  server_->route("/api/who", Reply::text(R"({"result":1})", "application/json"));
  auto anonymous = request({"api/who"});
  EXPECT_EQ(anonymous.status, 0) << anonymous.err;
  ASSERT_TRUE(server_->lastRequest());
  EXPECT_FALSE(server_->lastRequest()->hasHeader("Extensions")) << "logged out: no header";

  storeSession(dir_ / "sandbox", "u9", "tk-stored");
  auto signedIn = request({"api/who"});
  EXPECT_EQ(signedIn.status, 0) << signedIn.err;
  EXPECT_EQ(server_->lastRequest()->header("Extensions"), "token=tk-stored&uid=u9");
}

}  // namespace
}  // namespace qf::app::test
