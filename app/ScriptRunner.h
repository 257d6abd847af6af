#pragma once

// Drives the headless client from a script: one command a line, words split
// at blanks, "double quotes" keep blanks in a word, `#` starts a comment
// line. Built in: `advance SECONDS` (moves the virtual clock), `dump`
// (prints the clock and every registered dump section) and `quit`; further
// commands come from LaunchHooks.

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::app {

class ScriptRunner {
 public:
  ScriptRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // Runs the script to its end or to `quit`. Returns an exit status: 0, or 1
  // at the first failing line (reported with its line number) and when the
  // script ends while a line's work still waits (each such line reported).
  int run(std::istream& script);

  // Splits one line into words; none for a blank or comment line, an error
  // text for an unterminated quote.
  static std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string* error);

  void dump();

 private:
  std::optional<std::string> execute(const std::vector<std::string>& words, bool* quit);
  // "script line N: why" in one write: the sandbox of `demo` writes its lines
  // to the same terminal meanwhile.
  void fail(int lineNumber, const std::string& why);

  // Fails the run for the lines whose work had not ended when the script
  // did; 0 when none waits.
  int endOfScript();

  struct LateFailure {
    int lineNumber;
    std::string why;
  };
  // What lines report after they returned; shared with the commands'
  // callbacks, which may outlive the runner.
  struct LateWork {
    std::optional<LateFailure> failure;  // the first one
    std::map<int, std::string> waiting;  // line number: why it has not ended
  };

  std::ostream& out_;
  std::ostream& err_;
  std::string line_;  // the line being run, as written
  int lineNumber_ = 0;
  std::shared_ptr<LateWork> late_ = std::make_shared<LateWork>();
};

}  // namespace qf::app
