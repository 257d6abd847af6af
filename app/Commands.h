#pragma once

// The launcher's subcommands. Each lives in its own source file; a new one
// adds its declaration and one row of kSubcommands.

#include <string>
#include <vector>

#include "platform/runtime/PrintableText.h"

namespace qf::app {

// `args` holds the words after the subcommand's name. Returns the process's
// exit status: 0 success, 1 failure, 2 bad usage.
using SubcommandFn = int (*)(const std::vector<std::string>& args);

int runCommand(const std::vector<std::string>& args);
// `run` on behalf of `command`, whose name its messages carry.
int runClient(const std::string& command, const std::vector<std::string>& args);
int requestCommand(const std::vector<std::string>& args);
int demoCommand(const std::vector<std::string>& args);

struct Subcommand {
  const char* name;
  SubcommandFn fn;
  const char* usage;    // "run [--settings FILE] ..."
  const char* summary;  // one line for --help
};

inline constexpr Subcommand kSubcommands[] = {
    {"run", runCommand, "run [--settings FILE] [--sandbox DIR] [--script FILE|-] [--verbose]",
     "start the client headless and drive it from a script"},
    {"request", requestCommand, "request [--settings FILE] [--sandbox DIR] [--post] [--signed] PATH [key=value ...]",
     "send one backend request and print its outcome"},
    {"demo", demoCommand, "demo [--sandbox DIR] [--script FILE|-] [--verbose]",
     "run the client against a local sandbox backend"},
};

// Every subcommand words the faults of its options alike.
inline std::string unknownOption(const std::string& word) {
  return "unknown option \"" + platform::printableText(word) + "\"";
}
inline std::string optionNeedsValue(const std::string& option) { return option + " needs a value"; }

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace qf::app
