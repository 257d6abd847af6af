#include "platform/script/ScriptHostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/runtime/Runtime.h"

extern char** environ;

namespace qf::platform::script {
namespace {

// The descriptor the host reads its socket from.
constexpr int kHostFd = 3;

std::atomic<bool> gStartFailureTold{false};

void tellStartFailure(const std::string& why) {
  if (gStartFailureTold.exchange(true)) return;
  Runtime::report(Runtime::Severity::Warning, "script host: " + why + "; page scripts and coupon rules fail");
}

// Hosts closed while still exiting are reaped later, so that none is left
// a zombie and no close waits for a host's exit.
std::mutex gReapMutex;
std::vector<pid_t> gExiting;

void reapExited() {
  std::lock_guard<std::mutex> lock(gReapMutex);
  std::erase_if(gExiting, [](pid_t pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

bool isExecutable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> ScriptHostProcess::executable() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    auto beside = self.parent_path() / kExecutableName;
    if (isExecutable(beside)) return beside;
  }
#ifdef QF_SCRIPT_HOST_BUILD_PATH
  if (std::filesystem::path built(QF_SCRIPT_HOST_BUILD_PATH); isExecutable(built)) return built;
#endif
  return std::nullopt;
}

ScriptHostProcess::ScriptHostProcess() {
  reapExited();
  const auto path = executable();
  if (!path) {
    tellStartFailure(std::string("no ") + kExecutableName + " beside the program");
    return;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    tellStartFailure("no socket for the host");
    return;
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
  std::string program = path->string();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(childEnd);
  if (spawned != 0) {
    ::close(pair[0]);
    tellStartFailure(std::string("the host did not start (") + std::strerror(spawned) + ")");
    return;
  }
  fd_ = pair[0];
  pid_ = pid;
}

ScriptHostProcess::~ScriptHostProcess() {
  if (pid_ < 0) return;
  // The host sees its socket close and exits by itself.
  closeSocket();
  std::lock_guard<std::mutex> lock(gReapMutex);
  gExiting.push_back(pid_);
}

void ScriptHostProcess::closeSocket() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

bool ScriptHostProcess::open(const nlohmann::json& request) {
  nlohmann::json opened;
  if (send(request) && receive(kStartWait, opened) == ScriptFrames::ReadEnd::kFrame &&
      ScriptFrames::text(opened, "op") == "opened" && ScriptFrames::flag(opened, "valid"))
    return true;
  end();
  return false;
}

bool ScriptHostProcess::send(const nlohmann::json& message) {
  if (fd_ < 0) return false;
  if (ScriptFrames::write(fd_, message)) return true;
  end();
  return false;
}

ScriptFrames::ReadEnd ScriptHostProcess::receive(std::chrono::steady_clock::duration wait, nlohmann::json& message,
                                                 std::chrono::steady_clock::duration* waited) {
  if (waited) *waited = {};
  if (fd_ < 0) return ScriptFrames::ReadEnd::kClosed;
  const auto end = ScriptFrames::read(fd_, wait, message, waited);
  if (end != ScriptFrames::ReadEnd::kFrame && end != ScriptFrames::ReadEnd::kTimedOut) this->end();
  return end;
}

void ScriptHostProcess::end() {
  closeSocket();
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace qf::platform::script
