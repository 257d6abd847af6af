#include "tests/app/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf::app::test {
namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads whatever is ready on the open descriptors; false once both closed.
bool pump(int& out, std::string& outText, int& err, std::string& errText) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  if (out < 0 && err < 0) return false;
  if (::poll(fds, 2, -1) < 0) return errno == EINTR;
  char buffer[4096];
  for (int i = 0; i < 2; ++i) {
    int& fd = i == 0 ? out : err;
    std::string& text = i == 0 ? outText : errText;
    if (fd < 0 || fds[i].revents == 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else {
      closeFd(fd);
    }
  }
  return true;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> unsetEnv)
    : argv_(std::move(argv)), unsetEnv_(std::move(unsetEnv)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    finish();
  }
}

bool ChildProcess::start() {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return false;
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // A test program ended by its case watchdog must not leave the child behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(merged_ ? out[1] : err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    for (const auto& name : unsetEnv_) ::unsetenv(name.c_str());
    std::vector<char*> args;
    for (auto& a : argv_) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // Nothing writes to it: its write end went with the child's copy.
  if (merged_) closeFd(err_);
  // A child that stops reading must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void ChildProcess::writeInput(const std::string& text) {
  std::size_t done = 0;
  while (in_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::closeInput() { closeFd(in_); }

bool ChildProcess::waitForOutput(const std::string& text) {
  while (outText_.find(text) == std::string::npos) {
    if (!pump(out_, outText_, err_, errText_)) return false;
  }
  return true;
}

bool ChildProcess::signal(int signo) { return pid_ > 0 && ::kill(pid_, signo) == 0; }

ChildProcess::Result ChildProcess::finish() {
  closeInput();
  while (pump(out_, outText_, err_, errText_)) {
  }
  Result result;
  int status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_ = -1;
  result.out = outText_;
  result.err = errText_;
  return result;
}

ChildProcess::Result ChildProcess::run(std::vector<std::string> argv, const std::string& input) {
  ChildProcess child(std::move(argv));
  if (!child.start()) return {};
  // The scripts of these tests are small enough to fit the pipe's buffer.
  child.writeInput(input);
  return child.finish();
}

}  // namespace qf::app::test
