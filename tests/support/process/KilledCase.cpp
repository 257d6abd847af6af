#include "tests/support/process/KilledCase.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace qf::testing {
namespace {

// The child's word comes on this descriptor, named in this variable.
constexpr const char* kReadyVariable = "QF_KILLED_CASE_READY_FD";
constexpr int kReadyFd = 3;

}  // namespace

bool KilledCase::inChild() { return std::getenv(kReadyVariable) != nullptr; }

bool KilledCase::tell() {
  const char* fd = std::getenv(kReadyVariable);
  const char ready = 1;
  return fd != nullptr && ::write(std::atoi(fd), &ready, 1) == 1;
}

KilledCase::Outcome KilledCase::run(const std::string& testCase, const std::vector<std::string>& environment,
                                    std::chrono::seconds bound) {
  Outcome outcome;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return outcome;
  // Everything the child gets is made before it starts.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + testCase;
  std::vector<std::string> words(environment);
  words.push_back(std::string(kReadyVariable) + "=" + std::to_string(kReadyFd));
  std::vector<char*> env;
  for (auto& word : words) env.push_back(word.data());
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  char* argv[] = {exe.data(), filter.data(), nullptr};
  const auto output = std::filesystem::temp_directory_path() /
                      ("qf-killed-case-" + std::to_string(::getpid()) + ".txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child's copy of the pipe's end is not closed on exec; the parent's is.
  posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (spawned == 0) {
    // The byte comes once the child got there; the end of the pipe comes if
    // it ended first.
    pollfd readyPoll{ready[0], POLLIN, 0};
    char got = 0;
    outcome.told = ::poll(&readyPoll, 1, static_cast<int>(bound.count() * 1000)) == 1 &&
                   ::read(ready[0], &got, 1) == 1;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ::close(ready[0]);
  std::ifstream written(output);
  outcome.output.assign(std::istreambuf_iterator<char>(written), {});
  std::filesystem::remove(output);
  return outcome;
}

}  // namespace qf::testing
