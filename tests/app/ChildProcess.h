#pragma once

// Runs a program as a child process with given standard input, and collects
// its output and exit status. For tests of the launcher binary.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qf::app::test {

class ChildProcess {
 public:
  struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
  };

  // `unsetEnv` names variables removed from the child's environment.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> unsetEnv = {"QORFINITY_RESOURCES"});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Standard error into the same pipe as standard output, in the order the
  // child (and what it starts) wrote them; `finish` then gives it all as `out`.
  void mergeErrorIntoOutput() { merged_ = true; }
  bool start();
  void writeInput(const std::string& text);
  void closeInput();
  // Reads standard output until it holds `text` or the child closes it.
  bool waitForOutput(const std::string& text);
  bool signal(int signo);
  // Closes input, reads everything and reaps the child.
  Result finish();

  // start + writeInput + finish.
  static Result run(std::vector<std::string> argv, const std::string& input = "");

 private:
  std::vector<std::string> argv_;
  std::vector<std::string> unsetEnv_;
  bool merged_ = false;
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outText_;
  std::string errText_;
};

}  // namespace qf::app::test
