#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/runtime/PrintableText.h"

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

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> words(argv + 1, argv + argc);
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
