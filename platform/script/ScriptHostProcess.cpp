#include "platform/script/ScriptHostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/runtime/Runtime.h"
#include "platform/script/engine/HostConfinement.h"

namespace qf::platform::script {
namespace {

// The descriptor the host reads its socket from.
constexpr int kHostFd = 3;

struct Hosts {
  std::mutex mutex;
  // Started ahead, not yet opened.
  std::unique_ptr<ScriptHostProcess> spare;
  // A program's own choice of host, and what it is given.
  std::optional<std::filesystem::path> chosen;
  std::vector<std::string> arguments;
  // The causes already said in a warning.
  std::set<std::string> told;
};

// Never destroyed: a host left at exit sees its socket close and leaves.
Hosts& hosts() {
  static Hosts* shared = new Hosts;
  return *shared;
}

void tellOnce(const std::string& cause, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(hosts().mutex);
    if (!hosts().told.insert(cause).second) return;
  }
  Runtime::report(Runtime::Severity::Warning, "script host: " + why + "; page scripts and coupon rules fail");
}

// What the host reads of its environment: the time zone, and in a
// sanitizer build the sanitizers' options. Nothing else of the client's
// goes with it: a person's environment often holds tokens and keys, and a
// page that took the engine over could hand them back as a value.
std::vector<std::string> hostEnvironment() {
  static constexpr const char* kRead[] = {
      "TZ",
#ifdef QF_HOST_SANITIZED
      "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS",
#endif
  };
  std::vector<std::string> kept;
  for (const char* name : kRead)
    if (const char* value = std::getenv(name)) kept.push_back(std::string(name) + "=" + value);
  return kept;
}

bool isExecutable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> ScriptHostProcess::executable() {
  {
    std::lock_guard<std::mutex> lock(hosts().mutex);
    if (hosts().chosen) return isExecutable(*hosts().chosen) ? hosts().chosen : std::nullopt;
  }
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  auto beside = self.parent_path() / kExecutableName;
  if (isExecutable(beside)) return beside;
  return std::nullopt;
}

void ScriptHostProcess::useExecutable(std::optional<std::filesystem::path> path, std::vector<std::string> arguments) {
  std::unique_ptr<ScriptHostProcess> spare;
  std::lock_guard<std::mutex> lock(hosts().mutex);
  hosts().chosen = std::move(path);
  hosts().arguments = std::move(arguments);
  spare = std::move(hosts().spare);
}

void ScriptHostProcess::forgetToldCauses() {
  std::lock_guard<std::mutex> lock(hosts().mutex);
  hosts().told.clear();
}

std::unique_ptr<ScriptHostProcess> ScriptHostProcess::spawn(std::string& why) {
  const auto path = executable();
  if (!path) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    why = std::string("no ") + kExecutableName + " beside the program" +
          (error ? std::string() : " (" + self.parent_path().string() + ")");
    return nullptr;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    why = std::string("no socket for the host (") + std::strerror(errno) + ")";
    return nullptr;
  }
  // The host's end must not sit at the descriptor it is moved to: a dup2
  // onto itself would keep its close-on-exec flag.
  int childEnd = pair[1];
  if (childEnd == kHostFd) {
    childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kHostFd + 1);
    ::close(pair[1]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childEnd, kHostFd);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A descriptor some library opened without close-on-exec (a name lookup's
  // pair, a stream) must not reach the host either, even one that fails
  // before it closes what it was given.
  posix_spawn_file_actions_addclosefrom_np(&actions, kHostFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The host starts with no signal blocked or ignored that the client's
  // threads had set for themselves.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The host knows its client by name, not by who its parent happens to be.
  std::vector<std::string> words{path->string(), "--client=" + std::to_string(::getpid())};
  {
    std::lock_guard<std::mutex> lock(hosts().mutex);
    if (hosts().chosen) words.insert(words.end(), hosts().arguments.begin(), hosts().arguments.end());
  }
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto environment = hostEnvironment();
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, words[0].c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(childEnd);
  if (spawned != 0) {
    ::close(pair[0]);
    why = std::string("the host did not start (") + std::strerror(spawned) + ")";
    return nullptr;
  }
  return std::unique_ptr<ScriptHostProcess>(new ScriptHostProcess(pair[0], pid));
}

void ScriptHostProcess::startSpare() {
  {
    std::lock_guard<std::mutex> lock(hosts().mutex);
    if (hosts().spare && hosts().spare->running()) return;
  }
  std::string why;
  auto started = spawn(why);
  // A launcher without its host says so as it starts.
  if (!started) tellOnce("start", why);
  std::unique_ptr<ScriptHostProcess> replaced;
  std::lock_guard<std::mutex> lock(hosts().mutex);
  replaced = std::move(hosts().spare);
  hosts().spare = std::move(started);
}

ScriptHostProcess::Opened ScriptHostProcess::open(const nlohmann::json& request, std::chrono::milliseconds startWait,
                                                  size_t textCap) {
  Opened opened;
  std::string cause;
  // A cause is told once for each executable hosts start from.
  const auto path = executable();
  const std::string from = path ? " " + path->string() : std::string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<ScriptHostProcess> host;
    {
      std::lock_guard<std::mutex> lock(hosts().mutex);
      host = std::move(hosts().spare);
    }
    const bool wasSpare = host != nullptr;
    if (!host) host = spawn(opened.why);
    if (!host) {
      cause = "start";
      break;
    }
    startSpare();
    host->textCap_ = textCap;
    if (const auto heap = ScriptFrames::serial(request, "memoryCap")) host->valueCost_ = static_cast<size_t>(*heap);
    nlohmann::json answer;
    const Deadline deadline = Clock::now() + startWait;
    const auto sent = host->send(request, deadline);
    const auto read = sent == ScriptFrames::WriteEnd::kWritten ? host->receive(deadline, answer)
                                                                : ScriptFrames::ReadEnd::kClosed;
    if (read == ScriptFrames::ReadEnd::kFrame && ScriptFrames::text(answer, "op") == "opened") {
      if (ScriptFrames::flag(answer, "valid")) {
        opened.end = OpenEnd::kOpened;
        opened.host = std::move(host);
        return opened;
      }
      host->end();
      opened.end = OpenEnd::kNoHeap;
      return opened;
    }
    host->end();
    if (read == ScriptFrames::ReadEnd::kTimedOut || sent == ScriptFrames::WriteEnd::kTimedOut) {
      cause = "slow";
      opened.why = "the host did not answer within " + std::to_string(startWait.count()) + " ms of its start";
      break;
    }
    if (read == ScriptFrames::ReadEnd::kFrame || read == ScriptFrames::ReadEnd::kBroken ||
        read == ScriptFrames::ReadEnd::kTooLarge) {
      cause = "broken";
      opened.why = "the host answered its first frame as no host does";
      break;
    }
    cause = "gone";
    opened.why = "the host ended before it answered";
    // A spare may have gone on its own since it was started (its client's
    // thread that started it ended, say): one started now is asked once.
    if (!wasSpare) break;
  }
  opened.end = OpenEnd::kNoHost;
  tellOnce(cause + from, opened.why);
  return opened;
}

ScriptHostProcess::~ScriptHostProcess() { end(); }

ScriptFrames::WriteEnd ScriptHostProcess::send(const nlohmann::json& message, Deadline deadline,
                                               const std::optional<ScriptFrames::Allowance>& allowance) {
  if (fd_ < 0) return ScriptFrames::WriteEnd::kGone;
  const auto end = ScriptFrames::write(fd_, message, deadline, allowance);
  if (end != ScriptFrames::WriteEnd::kWritten && end != ScriptFrames::WriteEnd::kTooLarge) this->end();
  return end;
}

ScriptFrames::ReadEnd ScriptHostProcess::receive(Deadline deadline, nlohmann::json& message, std::string* problem,
                                                 const std::optional<ScriptFrames::Allowance>& allowance) {
  if (fd_ < 0) {
    if (problem) *problem = "the host was ended";
    return ScriptFrames::ReadEnd::kClosed;
  }
  const auto end = ScriptFrames::read(fd_, deadline, message, problem, allowance, textCap_, valueCost_);
  if (end != ScriptFrames::ReadEnd::kFrame && end != ScriptFrames::ReadEnd::kTimedOut) this->end();
  return end;
}

ScriptFrames::Unasked ScriptHostProcess::unasked() const {
  return fd_ >= 0 ? ScriptFrames::pending(fd_) : ScriptFrames::Unasked::kNothing;
}

void ScriptHostProcess::end() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace qf::platform::script
