/*
 * Runs a single gtest case of the current program as a child process and kills it at a moment the
 * case picks itself. The parent narrows the child to that case with a filter and marks its
 * environment. The case checks for the mark, does its work and writes a fixed line to standard
 * output. The parent waits for that line, sends SIGKILL and collects what was printed.
 */
#include "tests/support/process/KilledCase.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "tests/support/process/ChildProcess.h"

namespace qf::testing {
namespace {

// Set in the child's environment; the child's word is a line on its
// standard output that no test prints.
constexpr const char* kChildVariable = "QF_KILLED_CASE";
constexpr const char* kWord = "qf-killed-case: got there\n";

// "Suite.Killed…Child", the names ctest leaves out.
bool childCaseName(const std::string& testCase) {
  const auto dot = testCase.find('.');
  if (dot == std::string::npos) return false;
  const std::string_view name = std::string_view(testCase).substr(dot + 1);
  // 11 is the length of "Killed" plus "Child", with nothing needed in between.
  // "MsgProcTest.KilledProcessChild" leaves "KilledProcessChild", 18 characters, and passes.
  return name.size() >= 11 && name.starts_with("Killed") && name.ends_with("Child");
}

}  // namespace

bool KilledCase::inChild() { return std::getenv(kChildVariable) != nullptr; }

bool KilledCase::tell() {
  const auto length = static_cast<ssize_t>(std::strlen(kWord));
  // Outside a child nothing is written, and a short write counts as not told.
  return inChild() && ::write(STDOUT_FILENO, kWord, static_cast<size_t>(length)) == length;
}

KilledCase::Outcome KilledCase::run(const std::string& testCase, const std::vector<std::string>& environment,
                                    std::chrono::seconds bound) {
  if (!childCaseName(testCase)) {
    return {false, testCase + " is not named Suite.Killed…Child, so ctest would also run it on its own"};
  }
  ChildProcess child({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + testCase}, {});
  for (const auto& word : environment) {
    // Only the first '=' splits: "A=b=c" sets A to "b=c", and a word without one is set to an
    // empty value.
    const auto equals = word.find('=');
    child.setEnv(word.substr(0, equals), equals == std::string::npos ? "" : word.substr(equals + 1));
  }
  child.setEnv(kChildVariable, "1");
  child.setTimeLimit(bound);
  Outcome outcome;
  // A child that does not start leaves `told` false and the output empty.
  if (!child.start()) return outcome;
  outcome.told = child.waitForOutput(kWord);
  child.signal(SIGKILL);
  outcome.output = child.finish().out;
  return outcome;
}

}  // namespace qf::testing
