#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/CheckedStandardOutput.h"
#include "app/Commands.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/StandardDescriptors.h"

namespace {

void printHelp(std::ostream& out) {
  out << "qorfinity: the headless wealth-management client\n\n"
      << "usage: qorfinity COMMAND [OPTIONS]\n"
      << "       qorfinity COMMAND --help\n\n"
      << "commands:\n";
  for (const auto& command : qf::app::kSubcommands) {
    out << "  " << command.usage << "\n      " << command.summary << "\n";
  }
}

int dispatch(const std::vector<std::string>& words) {
  try {
    if (words.empty()) {
      printHelp(std::cerr);
      return qf::app::kExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
      printHelp(std::cout);
      return qf::app::kExitOk;
    }
    for (const auto& command : qf::app::kSubcommands) {
      if (words[0] == command.name) return command.fn({words.begin() + 1, words.end()});
    }
    std::cerr << "qorfinity: unknown command \"" << qf::platform::printableText(words[0]) << "\" (see qorfinity --help)\n";
    return qf::app::kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "qorfinity: " << e.what() << "\n";
    return qf::app::kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a standard output closed at the start fails
  // at its first write, as a full one does, and is said so at the end.
  qf::platform::keepStandardDescriptorsTaken();
  // Never destroyed: a thread that still writes as the process ends writes
  // through it.
  auto& output = *new qf::app::CheckedStandardOutput();
  const std::vector<std::string> words(argv + 1, argv + argc);
  const int status = dispatch(words);
  // Output that could not be written fails the command, whatever it did: a
  // full disk must not pass a cut-off result for a whole one. A closed pipe
  // is the reader's choice (`| head`) and ends the command as it always
  // has: SIGPIPE ends it at the write, or, the signal ignored, its status
  // stands.
  const auto failure = output.flush();
  if (!failure || *failure == EPIPE) return status;
  std::string prefix = "qorfinity: ";
  for (const auto& command : qf::app::kSubcommands) {
    if (!words.empty() && words[0] == command.name) prefix = std::string("qorfinity ") + command.name + ": ";
  }
  std::cerr << (prefix + "cannot write standard output: " + (*failure ? std::strerror(*failure) : "a write failed") +
                "\n");
  return status == qf::app::kExitOk ? qf::app::kExitFailure : status;
}
