#pragma once

// Runs a program as a child process with given standard input, and collects
// its output and exit status. For tests that start programs.
//
// Every wait on the child is bounded: a child still running at its time
// limit, counted from `start`, is killed with what it started, and the test
// fails with what it wrote. The limit only ends a child that hangs; no
// passing case comes near it.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace qf::testing {

class ChildProcess {
 public:
  struct Result {
    int status = -1;  // exit status, or 128 + signal; -1 when it never started
    std::string out;
    std::string err;
    bool timedOut = false;  // killed at the time limit
  };

  // Far above any honest child under the sanitizers on a loaded machine, and
  // below the case watchdog's limit, so that the failure says what the child
  // wrote rather than only which case hung.
  static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(4);

  // `unsetEnv` names variables removed from the child's environment.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> unsetEnv = {"QORFINITY_RESOURCES"});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Standard error into the same pipe as standard output, in the order the
  // child (and what it starts) wrote them; `finish` then gives it all as `out`.
  void mergeErrorIntoOutput() { merged_ = true; }
  // Standard output into the file at `path` instead of a pipe (/dev/full:
  // every write that reaches it fails); `finish` then gives no output.
  void outputToFile(std::string path) { outputFile_ = std::move(path); }
  // Standard output a pipe nobody reads, closed from the start: the child's
  // first write to it meets a closed pipe.
  void closeOutputUnread() { outputUnread_ = true; }
  // No standard output at all, as a shell's `>&-` leaves it: descriptor 1
  // is closed in the child, free for the first file it opens.
  void closeOutputDescriptor() { outputClosed_ = true; }
  // The child starts with SIGPIPE ignored, as a parent that ignores it hands
  // it on: a write into a closed pipe then fails with EPIPE instead of
  // ending the child.
  void ignoreSigpipe() { sigpipeIgnored_ = true; }
  void setEnv(std::string name, std::string value) { setEnv_.emplace_back(std::move(name), std::move(value)); }
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  bool start();
  // Writes while reading what the child writes back; gives up at the limit.
  void writeInput(const std::string& text);
  void closeInput();
  // Reads standard output until it holds `text`; false once the child closes
  // its output or the limit passes.
  bool waitForOutput(const std::string& text);
  // What the child wrote on standard output so far.
  const std::string& outputSoFar() const { return outText_; }
  bool signal(int signo);
  // The child's id, which is also its group's (what it starts is in the group
  // unless it moves): -1 before `start` and after `finish`.
  int pid() const { return pid_; }
  // Closes input, reads everything and reaps the child.
  Result finish();

  // start + writeInput + finish.
  static Result run(std::vector<std::string> argv, const std::string& input = "");

 private:
  // One wait for any of the pipes or the child's end; false once nothing is
  // left to wait for or the limit has passed.
  bool pump(const std::string* pendingInput, std::size_t* written);
  void noticeExit();
  void reap();
  void killAtLimit();

  std::vector<std::string> argv_;
  std::vector<std::string> unsetEnv_;
  std::vector<std::pair<std::string, std::string>> setEnv_;
  bool merged_ = false;
  std::string outputFile_;
  bool outputUnread_ = false;
  bool outputClosed_ = false;
  bool sigpipeIgnored_ = false;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::chrono::steady_clock::time_point deadline_;
  int pid_ = -1;
  int pidFd_ = -1;
  bool exited_ = false;
  bool reaped_ = false;
  bool timedOut_ = false;
  int status_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_;
  std::string errText_;
};

}  // namespace qf::testing
