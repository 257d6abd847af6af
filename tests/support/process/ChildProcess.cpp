#include "tests/support/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <string_view>

extern char** environ;

namespace qf::testing {
namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The end of a stream, where a hung child stopped.
std::string tail(const std::string& text) {
  constexpr std::size_t kShown = 4000;
  if (text.empty()) return "(nothing)";
  return text.size() <= kShown ? text : "[...]" + text.substr(text.size() - kShown);
}

// Without one the child's end is only seen when a pipe wakes the wait, or
// at a short interval.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> unsetEnv)
    : argv_(std::move(argv)), unsetEnv_(std::move(unsetEnv)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap();
  }
  for (int* fd : {&in_, &out_, &err_, &pidFd_}) closeFd(*fd);
}

bool ChildProcess::start() {
  if (argv_.empty() || pid_ > 0) return false;
  // The child gets everything made here: between the fork and the exec it
  // only makes system calls, since a lock another thread held at the fork
  // (the allocator's, the environment's) stays held in the child for good.
  std::vector<char*> args;
  for (auto& a : argv_) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::ranges::any_of(unsetEnv_, [&](const std::string& n) { return n == name; }) ||
                          std::ranges::any_of(setEnv_, [&](const auto& pair) { return pair.first == name; });
    if (!replaced) entries.emplace_back(entry);
  }
  for (const auto& [name, value] : setEnv_) entries.push_back(name + "=" + value);
  std::vector<char*> env;
  for (auto& e : entries) env.push_back(e.data());
  env.push_back(nullptr);
  struct sigaction sigpipeAction {};
  sigpipeAction.sa_handler = sigpipeIgnored_ ? SIG_IGN : SIG_DFL;
  sigemptyset(&sigpipeAction.sa_mask);

  // Close-on-exec, so that no other child started meanwhile holds an end open.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int file = -1;
  auto closeAll = [&] {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &file}) closeFd(*fd);
  };
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    closeAll();
    return false;
  }
  if (!outputFile_.empty() && (file = ::open(outputFile_.c_str(), O_WRONLY | O_CLOEXEC)) < 0) {
    closeAll();
    return false;
  }
  // Before the fork, so that no write of the child's can come first.
  if (outputUnread_) closeFd(out[0]);
  // A child that stops reading must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    closeAll();
    return false;
  }
  if (pid == 0) {
    // A test program ended by its case watchdog must not leave the child behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    // A group of its own, so that the limit also ends what it starts.
    ::setpgid(0, 0);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(file >= 0 ? file : out[1], STDOUT_FILENO);
    ::dup2(merged_ ? out[1] : err[1], STDERR_FILENO);
    if (outputClosed_) ::close(STDOUT_FILENO);
    ::sigaction(SIGPIPE, &sigpipeAction, nullptr);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  // Here too, so that the group exists whichever side runs first.
  ::setpgid(pid, pid);
  pid_ = pid;
  deadline_ = Clock::now() + timeLimit_;
  pidFd_ = openPidFd(pid);
  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  closeFd(file);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // Nothing writes to it: its write end went with the child's copy.
  if (merged_) closeFd(err_);
  // Writes wait in `pump`, which reads the child's output meanwhile.
  ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
  return true;
}

void ChildProcess::noticeExit() {
  if (pid_ <= 0 || exited_) return;
  // Left unreaped, so that its id and its group's stay ours until `reap`.
  siginfo_t info{};
  const int got = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  if ((got == 0 && info.si_pid == pid_) || (got < 0 && errno == ECHILD)) {
    exited_ = true;
    closeFd(pidFd_);
  }
}

void ChildProcess::reap() {
  if (pid_ <= 0 || reaped_) return;
  int status = 0;
  pid_t got = -1;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  exited_ = reaped_ = true;
  closeFd(pidFd_);
}

void ChildProcess::killAtLimit() {
  if (!reaped_) {
    // The group goes too: what the child started may hold the pipes.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap();
  }
  timedOut_ = true;
  for (int* fd : {&in_, &out_, &err_}) closeFd(*fd);
  std::string command;
  for (const auto& a : argv_) command += (command.empty() ? "" : " ") + a;
  ADD_FAILURE() << "the child `" << command << "` still ran after " << timeLimit_.count()
                << " ms and was killed; it wrote\non standard output" << (merged_ ? " and error" : "") << ":\n"
                << tail(outText_) << (merged_ ? "" : "\non standard error:\n" + tail(errText_));
}

bool ChildProcess::pump(const std::string* pendingInput, std::size_t* written) {
  noticeExit();
  const bool writing = pendingInput != nullptr && in_ >= 0 && *written < pendingInput->size();
  if (out_ < 0 && err_ < 0 && !writing && exited_) return false;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  if (left <= 0) {
    killAtLimit();
    return false;
  }
  int timeout = static_cast<int>(std::min<long long>(left, INT_MAX));
  if (!exited_ && pidFd_ < 0) timeout = std::min(timeout, 50);
  // poll skips the negative descriptors.
  pollfd fds[4] = {{out_, POLLIN, 0},
                   {err_, POLLIN, 0},
                   {writing ? in_ : -1, POLLOUT, 0},
                   {exited_ ? -1 : pidFd_, POLLIN, 0}};
  if (::poll(fds, 4, timeout) < 0) return errno == EINTR;
  char buffer[4096];
  for (int i = 0; i < 2; ++i) {
    int& fd = i == 0 ? out_ : err_;
    std::string& text = i == 0 ? outText_ : errText_;
    if (fd < 0 || fds[i].revents == 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      closeFd(fd);
    }
  }
  if (writing && fds[2].revents != 0) {
    const ssize_t n = ::write(in_, pendingInput->data() + *written, pendingInput->size() - *written);
    if (n > 0) {
      *written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      closeFd(in_);  // the child stopped reading
    }
  }
  return true;
}

void ChildProcess::writeInput(const std::string& text) {
  std::size_t written = 0;
  while (in_ >= 0 && written < text.size() && pump(&text, &written)) {
  }
}

void ChildProcess::closeInput() { closeFd(in_); }

bool ChildProcess::waitForOutput(const std::string& text) {
  while (outText_.find(text) == std::string::npos) {
    if (out_ < 0 || !pump(nullptr, nullptr)) return false;
  }
  return true;
}

bool ChildProcess::signal(int signo) { return pid_ > 0 && !exited_ && ::kill(pid_, signo) == 0; }

ChildProcess::Result ChildProcess::finish() {
  Result result;
  if (pid_ <= 0) return result;
  closeInput();
  while (pump(nullptr, nullptr)) {
  }
  reap();
  result.status = status_;
  result.out = outText_;
  result.err = errText_;
  result.timedOut = timedOut_;
  pid_ = -1;
  return result;
}

ChildProcess::Result ChildProcess::run(std::vector<std::string> argv, const std::string& input) {
  ChildProcess child(std::move(argv));
  if (!child.start()) return {};
  child.writeInput(input);
  return child.finish();
}

}  // namespace qf::testing
