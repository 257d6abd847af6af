// `qorfinity demo`: the client against the local sandbox backend. The
// sandbox runs as a child process; the settings written into the app's
// sandbox point every host at it and pin its certificate.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASNetworkManager.h"
#include "app/Commands.h"
#include "app/NamedAddressOutput.h"
#include "features/buy/ZQRInvestmentVCModel.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebView.h"
#include "web/chat/ZQRChatImageUpload.h"
#include "web/chat/ZQRJSObjectManagement.h"

namespace qf::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kDemoUsage[] = "usage: qorfinity demo [--sandbox DIR] [--script FILE|-] [--verbose]";
constexpr int kReadySeconds = 10;
// The client's clock and the sandbox's dates start here on every run, so a
// script shows the same times and dates whatever the day.
constexpr int64_t kClockStart = 1797300000;  // 2026-12-15T02:00:00Z

// The walks the demo plays are the example scripts themselves, built into
// the launcher (examples/*.script): the first start of an app sandbox walks
// the app in a person's order, later starts check the gesture, and starts
// that hold a cached ad tap it and play its page.
#include "ExampleScripts.inc"

// Fails the build when an example the demo plays is gone.
constexpr const ExampleScript& exampleScript(std::string_view name) {
  for (const auto& script : kExampleScripts) {
    if (script.name == name) return script;
  }
  throw "no such example script";
}

constexpr const ExampleScript& kFirstStartScript = exampleScript("demo-first-start.script");
constexpr const ExampleScript& kLaterStartScript = exampleScript("demo-later-start.script");
constexpr const ExampleScript& kAdStartScript = exampleScript("demo-ad-start.script");

// Whether the app's user defaults hold a start-up ad's picture, as a start
// that fetched the ad and its picture leaves them.
bool holdsCachedAd(const fs::path& appSandbox) {
  std::ifstream in(appSandbox / "Library" / "Preferences" / "defaults.json");
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const json document = platform::BoundedJson::parse(text.str()).value_or(json(json::value_t::discarded));
  if (!document.is_object() || !document.contains("values") || !document["values"].is_object()) return false;
  const json& values = document["values"];
  auto it = values.find("startup_adpic");
  if (it == values.end() || !it->is_object()) return false;
  auto value = it->find("value");
  return value != it->end() && value->is_string() && !value->get<std::string>().empty();
}

// What the demo keeps of its starts on an app sandbox, in "demo.json" there:
// the mark that makes the folder the demo's ("madeBy"), whether a first
// start's walk has played to its end ("firstStartDone"), and the sandbox's
// ports of the latest starts ("ports": [{"tls", "http", "collector"}, …], the
// latest last), which addresses the client cached then (the start-up ad's
// picture) still name.
constexpr char kRecordFile[] = "demo.json";
constexpr size_t kRecordedStarts = 16;
// Only the demo writes this into its record: a folder is the demo's by what
// its demo.json says, never by the file's name, which anyone may use.
constexpr char kMarkKey[] = "madeBy";
constexpr char kMarkValue[] = "qorfinity demo";

// What stands at a folder's demo.json, read once: the folder's check and the
// start that plays in it go by the same reading.
struct RecordReading {
  enum class Kind { Missing, TheDemos, Damaged, Unmarked, Link };
  Kind kind = Kind::Missing;
  json record;  // the demo's record, for TheDemos
};

RecordReading readRecord(const fs::path& appSandbox) {
  using Kind = RecordReading::Kind;
  const fs::path file = appSandbox / kRecordFile;
  std::error_code ec;
  const auto type = fs::symlink_status(file, ec).type();
  if (type == fs::file_type::not_found) return {Kind::Missing, {}};
  // The demo writes its record by rename and never makes a link: one there
  // is a person's, wherever it points (another folder's record included).
  if (type == fs::file_type::symlink) return {Kind::Link, {}};
  platform::AtomicFile::ReadProblem problem = platform::AtomicFile::ReadProblem::None;
  const auto text = platform::AtomicFile::read(file, nullptr, 64 * 1024, &problem);
  if (problem == platform::AtomicFile::ReadProblem::Missing) return {Kind::Missing, {}};
  auto record = text ? platform::BoundedJson::parse(*text) : std::nullopt;
  if (!record || !record->is_object()) return {Kind::Damaged, {}};
  const auto mark = record->find(kMarkKey);
  if (mark == record->end() || !mark->is_string() || mark->get<std::string>() != kMarkValue) {
    return {Kind::Unmarked, {}};
  }
  return {Kind::TheDemos, std::move(*record)};
}

// The record a start goes on from: none for a folder no demo started on; a
// damaged one is set aside, the folder still the demo's, its first start not
// known to be done.
std::optional<json> earlierRecord(const RecordReading& reading, const fs::path& appSandbox) {
  if (reading.kind == RecordReading::Kind::TheDemos) return reading.record;
  if (reading.kind != RecordReading::Kind::Damaged) return std::nullopt;
  const fs::path file = appSandbox / kRecordFile;
  const auto aside = platform::AtomicFile::moveAside(file);
  std::cerr << ("qorfinity demo: " + platform::printableText(file.string(), 4096) + " is damaged" +
                (aside ? "; set aside as " + platform::printableText(aside->string(), 4096) : std::string()) + "\n");
  return json::object();
}

bool firstStartDone(const std::optional<json>& record) {
  if (!record) return false;
  const auto it = record->find("firstStartDone");
  return it != record->end() && it->is_boolean() && it->get<bool>();
}

void writeRecord(const fs::path& appSandbox, json record) {
  record[kMarkKey] = kMarkValue;
  if (auto error = platform::AtomicFile::write(appSandbox / kRecordFile, record.dump(2) + "\n")) {
    std::cerr << "qorfinity demo: " << platform::printableText(*error, 4096) << "\n";
  }
}

// The record with this start's ports added, the oldest dropped past the bound.
json withPorts(json record, const json& ready) {
  json ports = record.contains("ports") && record["ports"].is_array() ? record["ports"] : json::array();
  ports.push_back({{"tls", ready["tls"]}, {"http", ready["http"]}, {"collector", ready["collector"]}});
  if (ports.size() > kRecordedStarts) ports.erase(ports.begin(), ports.end() - kRecordedStarts);
  record["ports"] = std::move(ports);
  return record;
}

// The files the demo writes in an app sandbox besides its record, each
// written beside its name and renamed over whatever stands there.
constexpr char kSettingsFile[] = "settings.json";
constexpr char kScriptFile[] = "demo.script";
// The folders the client and the sandbox make and write in.
constexpr const char* kFoldersOfTheClient[] = {"Documents", "Library", "tmp", "Keychain", "sandbox-state"};
constexpr char kLockFile[] = ".lock";

// The record, one set aside as damaged, or a write of it cut short (which
// the next start removes): the names only the demo gives.
bool isRecordFile(std::string_view name) {
  using platform::AtomicFile;
  return name == kRecordFile || AtomicFile::isLeftover(name, kRecordFile) || AtomicFile::isAside(name, kRecordFile);
}

// What the demo and its client make in its own folder besides the record. A
// settings or script file may be a link: it is renamed over. A folder of
// the client's may not: what the client writes there would go where it points.
bool madeByTheDemo(const std::string& name, bool link) {
  for (const char* file : {kSettingsFile, kScriptFile}) {
    if (name == file || platform::AtomicFile::isLeftover(name, file)) return true;
  }
  return !link && std::find(std::begin(kFoldersOfTheClient), std::end(kFoldersOfTheClient), name) !=
                      std::end(kFoldersOfTheClient);
}

// Why the demo may not play in `folder`, whose demo.json reads as `reading`;
// none when it is the demo's own: missing or empty, holding the demo's
// marked record and nothing the demo did not make, or a damaged record and
// nothing but the record's names. Anything else is a person's (their home, a
// project, the client's own data folder, a folder holding a demo.json of
// their own), which the demo neither writes into nor clears. Where a
// demo.json stands that is not the demo's marked record, that file is the
// reason: the folder may well be one an older demo made, the mark missing
// from its record, and the demo cannot say what else there it made.
std::optional<std::string> notTheDemos(const fs::path& folder, const RecordReading& reading) {
  using Kind = RecordReading::Kind;
  const std::string named = platform::printableText(folder.string(), 4096);
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
  if (ec) return named + " cannot be the demo's folder: " + ec.message();
  std::vector<std::string> others;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    std::error_code typeEc;
    const bool link = entry.is_symlink(typeEc);
    // A lock alone is left by a start stopped before it wrote its record.
    if (name == kLockFile && !link) continue;
    const bool ours = reading.kind == Kind::TheDemos  ? isRecordFile(name) || madeByTheDemo(name, link)
                      : reading.kind == Kind::Damaged ? isRecordFile(name)
                                                      : false;
    if (!ours) others.push_back(name);
  }
  if (others.empty()) return std::nullopt;
  if (reading.kind != Kind::Missing && reading.kind != Kind::TheDemos) {
    const char* why = reading.kind == Kind::Damaged ? "is damaged, so nothing beside it is known to be the demo's"
                      : reading.kind == Kind::Link  ? "is a link, which the demo never makes"
                                                    : "holds no mark of the demo's (one an older demo wrote has none)";
    return named + " is not the demo's folder: its " + kRecordFile + " " + why +
           "; the demo changed nothing here. If a demo made this folder, remove it or empty it to play there; "
           "otherwise give --sandbox a new or empty folder";
  }
  std::sort(others.begin(), others.end());
  constexpr size_t kNamed = 3;
  std::string listed;
  for (size_t i = 0; i < others.size() && i < kNamed; ++i) {
    listed += (i ? ", " : "") + platform::printableText(others[i], 256);
  }
  if (others.size() > kNamed) listed += " and " + std::to_string(others.size() - kNamed) + " more";
  return named + " is not the demo's folder: it holds " + listed +
         ", which the demo did not make; the demo plays only in an empty or new folder, or in one an earlier demo "
         "made, and changed nothing here";
}

// A first start's walk begins with nothing of the client's nor of the
// sandbox's world. On the demo's own folder, where an earlier demo started
// without playing it to its end (stopped part way, or given another script),
// what that start made goes first, each by its name in the folder and
// without following a link, so what a link inside points at stays. The lock
// and the record stay, and so does a folder at a file's name, which the
// demo did not make.
void clearForTheFirstWalk(const fs::path& appSandbox) {
  const auto folder = platform::OwnFolder::open(appSandbox, "", platform::OwnFolder::Open::kExisting);
  if (!folder) return;
  for (const char* left : kFoldersOfTheClient) folder->removeTree(left);
  for (const char* left : {kSettingsFile, kScriptFile}) folder->removeFile(left);
}

// A sandbox of the demo's own making goes whole with it: by its name in the
// folder it was made in, links inside it removed as links.
void removeTemporarySandbox(const fs::path& appSandbox) {
  const auto parent = platform::OwnFolder::open(appSandbox.parent_path(), "", platform::OwnFolder::Open::kExisting);
  if (parent) parent->removeTree(appSandbox.filename().string());
}

fs::path executableDir() {
  std::error_code ec;
  auto self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The temporary folder the environment names, looked up as the library's
// temp_directory_path does, which says no more than "filesystem error" when
// the folder is missing.
fs::path temporaryFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const char* folder = std::getenv(name); folder && *folder) return folder;
  }
  return "/tmp";
}

fs::path fixturesDir() {
  const fs::path installed = executableDir() / ".." / "share" / "qorfinity" / "sandbox";
  std::error_code ec;
  if (fs::exists(installed / "routes.json", ec)) return installed;
  return fs::path(QORFINITY_SOURCE_DIR) / "tools" / "sandbox" / "fixtures";
}

// A folder's path as a quoted script word holds it, without the quotes.
std::string quotedFolder(const fs::path& folder) {
  std::string quoted;
  for (const char c : folder.string()) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// The examples name the sandbox's pictures relative to the source tree
// ("tools/sandbox/fixtures/…", quoted); played from anywhere, they are the
// fixtures folder this demo serves, written as a quoted word takes it.
std::string withFixturesFolder(std::string text, const fs::path& folder) {
  static const std::string kRelative = "\"tools/sandbox/fixtures/";
  const std::string quoted = "\"" + quotedFolder(folder) + "/";
  for (size_t at = 0; (at = text.find(kRelative, at)) != std::string::npos; at += quoted.size()) {
    text.replace(at, kRelative.size(), quoted);
  }
  return text;
}

// The signals that end the demo before its walk does. They are blocked from
// the demo's start, so each waits until the demo takes it and ends tidily:
// the client and the sandbox stopped and reaped, the temporary folder gone.
// One ignored as the demo started (`nohup`, `trap '' HUP`) is left out and
// stays ignored, by the demo and by the client and sandbox that inherit it: a
// blocked signal is kept for the taking however it is disposed of.
sigset_t endingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(signo, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signo);
  }
  return signals;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

struct Sandbox {
  pid_t pid = -1;
  int input = -1;  // closing it stops the sandbox
  json ready;
};

// Starts the sandbox and reads its ready line; none when it does not come.
// `childMask`: the signal mask the sandbox runs with.
std::optional<Sandbox> startSandbox(const fs::path& state, const sigset_t& childMask, std::string* error) {
  const std::string clock = std::to_string(kClockStart);
  const fs::path exe = executableDir() / "qorfinity-sandbox";
  // `failed` carries the exec's errno; its end closes unwritten once the exec took.
  int in[2], out[2], failed[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(failed, O_CLOEXEC) != 0) {
    *error = "no pipe for the sandbox";
    return std::nullopt;
  }
  const std::string fixtures = fixturesDir().string();
  const std::string stateText = state.string();
  const pid_t pid = ::fork();
  if (pid < 0) {
    *error = "cannot start the sandbox";
    return std::nullopt;
  }
  if (pid == 0) {
    ::pthread_sigmask(SIG_SETMASK, &childMask, nullptr);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::execl(exe.c_str(), exe.c_str(), "--fixtures", fixtures.c_str(), "--state", stateText.c_str(), "--clock",
            clock.c_str(), static_cast<char*>(nullptr));
    const int why = errno;
    [[maybe_unused]] const ssize_t told = ::write(failed[1], &why, sizeof why);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(failed[1]);
  int why = 0;
  ssize_t told;
  while ((told = ::read(failed[0], &why, sizeof why)) < 0 && errno == EINTR) {
  }
  ::close(failed[0]);
  if (told == static_cast<ssize_t>(sizeof why)) {
    *error = why == ENOENT ? "no qorfinity-sandbox beside the program: " + exe.string() + " is missing"
                           : "cannot start " + exe.string() + ": " + std::strerror(why);
    ::close(in[1]);
    ::close(out[0]);
    reap(pid);
    return std::nullopt;
  }
  Sandbox sandbox;
  sandbox.pid = pid;
  sandbox.input = in[1];
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kReadySeconds);
  bool ended = false;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    ended = n <= 0;
    if (ended) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  sandbox.ready =
      platform::BoundedJson::parse(line.substr(0, line.find('\n'))).value_or(json(json::value_t::discarded));
  if (line.find('\n') == std::string::npos || !sandbox.ready.is_object() || !sandbox.ready.contains("tls")) {
    // The sandbox says on standard error why it stopped.
    *error = ended ? "the sandbox stopped before it reported ready" : "the sandbox did not report ready within 10 s";
    ::close(sandbox.input);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return sandbox;
}

void stopSandbox(Sandbox& sandbox) {
  ::close(sandbox.input);
  ::kill(sandbox.pid, SIGTERM);
  reap(sandbox.pid);
}

// Waits for the client's process to end, or for a signal that ends the demo
// first; then the client is killed and reaped, so that nothing of it writes
// into the state folder once the demo goes on to remove it. The client's exit
// status, or 128 + the signal that ended it or the demo. Called with SIGCHLD
// and the ending signals blocked.
int waitForClient(pid_t client) {
  sigset_t waited = endingSignals();
  sigaddset(&waited, SIGCHLD);
  for (;;) {
    const int signo = ::sigwaitinfo(&waited, nullptr);
    if (signo < 0) continue;  // EINTR: a stop and continue
    if (signo != SIGCHLD) {
      ::kill(client, SIGKILL);
      reap(client);
      return 128 + signo;
    }
    // The sandbox's end wakes this too; the client's is the one waited for.
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(client, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == client) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got < 0) return kExitFailure;
  }
}

// Every host at the sandbox, https and pinning on with its certificate.
json demoSettings(const json& ready) {
  const std::string tlsHost = "127.0.0.1:" + std::to_string(ready["tls"].get<int>());
  const std::string httpHost = "127.0.0.1:" + std::to_string(ready["http"].get<int>());
  return {{"environment", 3},
          {"hosts", {{"development", tlsHost}, {"test", tlsHost}, {"preProduction", tlsHost}, {"production", tlsHost}}},
          {"pinnedCertificate", ready["certificate"]},
          {"accountService", "https://" + tlsHost},
          {"accountServiceWebHost", tlsHost},
          {"accountCentreHost", tlsHost},
          {"fileServer", "https://" + tlsHost + "/"},
          {"collector", "127.0.0.1:" + std::to_string(ready["collector"].get<int>())},
          {"collectorConfigUrl", "http://" + httpHost + "/olvan_home/config/query"},
          // The same script shows the same pages on every run.
          {"randomSeed", 1},
          // The walk's pages and coupon rules are the sandbox's own: their
          // script hosts get a minute to start and to answer past a run's
          // limit, room for a machine far slower than a developer's.
          {"scriptHostGraceMs", 60000},
          {"scriptHostStartMs", 60000},
          {"clockStart", platform::AppSettings::clockText(kClockStart)}};
}

// The client's side of the demo, in its own process: trusts the sandbox,
// plays the script and prints every address and folder that would differ
// between runs or checkouts by name.
int playClient(const fs::path& appSandbox, const json& ready, const json& earlierPorts, const std::string& script,
               bool verbose) {
  // Only the demo trusts a certificate of its own making.
  const fs::path pem = ready.value("pem", "");
  accountkit::RQASNetworkManager::setTrustedCaBundle(pem);
  // The coupon rules' limits counted in the engine's work, not the wall's
  // time: the walk finds the count the rules give, however slow the machine
  // (a millisecond a look, as the client's own tests count them).
  buy::ZQRInvestmentVCModel::setDefaultRuleClock(platform::script::HostClock{std::chrono::milliseconds(1)});
  uikit::WebView::setTrustedCaBundle(pem);
  web::chat::ZQRChatImageUpload::setTrustedCaBundle(pem);
  // The web stand-in runs no script that comes with a page, so the chat
  // server's own is attached to the address its page is served from.
  uikit::WebContentView::attachPageScript(
      "https://127.0.0.1:" + std::to_string(ready["tls"].get<int>()) + web::chat::ZQRJSObjectManagement::kPagePath,
      platform::AtomicFile::read(fixturesDir() / "chat-sdk.js").value_or(std::string()));

  std::vector<std::string> runArgs{"--sandbox", appSandbox.string(), "--script", script};
  if (verbose) runArgs.push_back("--verbose");
  // The sandbox's ports are the system's choice, the state folder may be a
  // fresh temporary one, and the resources and the pictures the walk picks
  // are the checkout's: they print by name, so that a script's output is the
  // same on every run from any folder.
  auto port = [&](const char* which) { return "127.0.0.1:" + std::to_string(ready[which].get<int>()); };
  const fs::path fixtures = fixturesDir();
  std::vector<std::pair<std::string, std::string>> names{{port("tls"), "{sandbox}"},
                                                         {port("http"), "{sandbox-http}"},
                                                         {port("collector"), "{collector}"},
                                                         {appSandbox.string(), "{state}"},
                                                         {platform::Bundle::main().root().string(), "{resources}"},
                                                         {fixtures.string(), "{fixtures}"}};
  // An address an earlier start's sandbox gave (a cached ad's picture) by the
  // name of its part, unless this start's sandbox has that port.
  for (const json& earlier : earlierPorts) {
    for (const auto& [which, name] : {std::pair{"tls", "{sandbox}"}, {"http", "{sandbox-http}"},
                                      {"collector", "{collector}"}}) {
      if (!earlier.is_object() || !earlier.contains(which) || !earlier[which].is_number_unsigned()) continue;
      const std::string address = "127.0.0.1:" + std::to_string(earlier[which].get<unsigned>());
      if (address != port("tls") && address != port("http") && address != port("collector")) {
        names.emplace_back(address, name);
      }
    }
  }
  // As the walk echoes a picture's quoted path.
  if (const std::string echoed = platform::printableText(quotedFolder(fixtures), 4096); echoed != fixtures.string()) {
    names.emplace_back(echoed, "{fixtures}");
  }
  NamedAddressOutput out(std::cout, names);
  NamedAddressOutput err(std::cerr, names);
  return runClient("demo", runArgs);
}

}  // namespace

int demoCommand(const std::vector<std::string>& args) {
  std::optional<fs::path> appSandbox;
  std::optional<std::string> script;
  bool verbose = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--verbose" || args[i] == "-v") {
      verbose = true;
      continue;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kDemoUsage << "\n"
                << "  --sandbox DIR    the app's data folder, kept for the next start: a new or empty folder, or\n"
                << "                   one an earlier demo made; any other is refused (default: a fresh temporary\n"
                << "                   one, removed at the end)\n"
                << "  --script FILE|-  play the driver commands of FILE (or standard input) instead of the built-in\n"
                << "                   walk: examples/demo-first-start.script on the folder's first start,\n"
                << "                   demo-later-start.script on later ones, demo-ad-start.script once a start\n"
                << "                   has cached the start-up ad\n"
                << "  --verbose        also the statistics' and the account kit's info lines on standard error\n"
                << "The local backend logs each request on standard error; `qorfinity run --help` lists the\n"
                << "script commands.\n";
      return kExitOk;
    }
    const bool valued = args[i] == "--sandbox" || args[i] == "--script";
    if (valued && i + 1 < args.size() && !args[i + 1].empty()) {
      if (args[i] == "--sandbox") appSandbox = args[++i];
      else script = args[++i];
      continue;
    }
    std::cerr << ("qorfinity demo: " + (valued ? optionNeedsValue(args[i]) : unknownOption(args[i])) + "\n" +
                  kDemoUsage + "\n");
    return kExitUsage;
  }
  // Before the folder exists: a signal from here on waits for the demo to
  // take it. Children must stay waitable (an inherited SIGCHLD ignored would
  // reap them unseen), and each child starts with the mask the demo had.
  sigset_t blocked = endingSignals();
  sigaddset(&blocked, SIGCHLD);
  sigset_t childMask;
  ::pthread_sigmask(SIG_BLOCK, &blocked, &childMask);
  ::signal(SIGCHLD, SIG_DFL);
  std::error_code ec;
  const bool temporary = !appSandbox;
  if (!appSandbox) {
    const fs::path temp = temporaryFolder();
    struct stat st {};
    if (const int why = ::stat(temp.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR; why != 0) {
      std::cerr << ("qorfinity demo: no temporary folder " + platform::printableText(temp.string(), 4096) +
                    " for a fresh sandbox (" + std::strerror(why) + "); set TMPDIR to a folder or give --sandbox DIR\n");
      return kExitFailure;
    }
    std::string pattern = (temp / "qorfinity-demo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::cerr << ("qorfinity demo: cannot make a temporary sandbox in " + platform::printableText(temp.string(), 4096) +
                    ": " + std::strerror(errno) + "\n");
      return kExitFailure;
    }
    appSandbox = pattern;
  }
  // Absolute, as the client prints it, so that its output names it whole.
  if (auto absolute = fs::absolute(*appSandbox, ec).lexically_normal(); !ec) {
    // "app/" is "app": the settings file is "{state}/settings.json".
    if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    appSandbox = absolute;
  }
  // Before anything is written there, the lock included.
  const RecordReading reading = temporary ? RecordReading{} : readRecord(*appSandbox);
  if (!temporary) {
    if (auto refused = notTheDemos(*appSandbox, reading)) {
      std::cerr << "qorfinity demo: " << *refused << "\n";
      return kExitFailure;
    }
  }
  fs::create_directories(*appSandbox, ec);
  // Before anything of the sandbox changes: a sandbox another process runs on
  // keeps its settings and its backend.
  if (auto error = platform::Runtime::lockSandbox(*appSandbox)) {
    std::cerr << "qorfinity demo: " << platform::printableText(*error, 4096) << "\n";
    if (temporary) removeTemporarySandbox(*appSandbox);
    return kExitFailure;
  }
  for (const char* file : {kRecordFile, kSettingsFile, kScriptFile}) {
    platform::AtomicFile::removeLeftovers(*appSandbox / file);
  }
  const std::optional<json> earlier = earlierRecord(reading, *appSandbox);
  // A first start is done once its walk has played to its end: until then
  // every start is a first start, and plays the walk from its beginning.
  const bool firstStart = !firstStartDone(earlier);
  const bool firstWalk = firstStart && !script;
  if (firstWalk && earlier) clearForTheFirstWalk(*appSandbox);
  json record = earlier.value_or(json::object());
  // Marked as the demo's before anything else goes in, so that a start
  // stopped from here on leaves a folder the next start knows as its own.
  if (!temporary) writeRecord(*appSandbox, record);
  // The ports of the starts before this one, whose addresses the client may
  // have kept.
  const json earlierPorts = record.contains("ports") && record["ports"].is_array() ? record["ports"] : json::array();

  std::string error;
  auto sandbox = startSandbox(*appSandbox / "sandbox-state", childMask, &error);
  if (!sandbox) {
    if (temporary) removeTemporarySandbox(*appSandbox);
    // A Ctrl-C while the sandbox started stops the sandbox too: the signal,
    // not the sandbox, ended the demo.
    const sigset_t ending = endingSignals();
    const timespec now{};
    if (const int signo = ::sigtimedwait(&ending, nullptr, &now); signo > 0) return 128 + signo;
    std::cerr << "qorfinity demo: " << platform::printableText(error, 4096) << "\n";
    return kExitFailure;
  }
  record = withPorts(std::move(record), sandbox->ready);
  if (!temporary) writeRecord(*appSandbox, record);
  // Renamed over what stands at each name, so that a link put there is
  // replaced, never written through.
  std::optional<std::string> unwritten = platform::AtomicFile::write(
      *appSandbox / kSettingsFile, demoSettings(sandbox->ready).dump(2) + "\n", 0644, false);
  if (!script && !unwritten) {
    const fs::path builtIn = *appSandbox / kScriptFile;
    const ExampleScript& example = firstStart ? kFirstStartScript
                                   : holdsCachedAd(*appSandbox) ? kAdStartScript
                                                                : kLaterStartScript;
    unwritten = platform::AtomicFile::write(
        builtIn,
        withFixturesFolder(std::string(reinterpret_cast<const char*>(example.bytes), example.size), fixturesDir()),
        0644, false);
    script = builtIn.string();
  }
  if (unwritten) {
    std::cerr << "qorfinity demo: " << platform::printableText(*unwritten, 4096) << "\n";
    stopSandbox(*sandbox);
    if (temporary) removeTemporarySandbox(*appSandbox);
    return kExitFailure;
  }

  // The client runs in a process of its own: whatever it is doing when a
  // signal comes, the demo ends it at once and knows it gone before the
  // folder goes.
  std::cout.flush();
  const pid_t demo = ::getpid();
  const pid_t client = ::fork();
  if (client == 0) {
    // Whatever ends the demo, kill -9 included, ends its client too; the demo
    // may have gone before the line above took effect.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != demo) ::_exit(kExitFailure);
    ::close(sandbox->input);
    ::pthread_sigmask(SIG_SETMASK, &childMask, nullptr);
    return playClient(*appSandbox, sandbox->ready, earlierPorts, *script, verbose);
  }
  int status = kExitFailure;
  if (client < 0) std::cerr << "qorfinity demo: cannot start the client\n";
  else status = waitForClient(client);
  stopSandbox(*sandbox);
  if (firstWalk && status == kExitOk && !temporary) {
    record["firstStartDone"] = true;
    writeRecord(*appSandbox, record);
  }
  // A sandbox of the demo's own making goes with it.
  if (temporary) removeTemporarySandbox(*appSandbox);
  return status;
}

}  // namespace qf::app
