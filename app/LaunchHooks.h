#pragma once

// Extension points of the launcher for the subsystems above the runtime:
// start-up steps, script commands and sections of `dump`. Registration is
// usually done from a static LaunchHooks::Registrar in a file under app/.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace qf::app {

struct LaunchContext {
  std::filesystem::path sandboxRoot;
  std::optional<std::filesystem::path> settingsFile;  // none: built-in values
  bool scripted = false;                               // virtual clock when true
  bool verbose = false;                                // the subsystems' info lines on standard error
};

struct ScriptContext {
  std::ostream& out;
  bool quitRequested = false;
  // The line after the command's name as written, quotes kept.
  std::string rawArguments = {};
  // Set by usageError(): only a failure in the line's own words carries the
  // command's usage.
  bool wrongArguments = false;
  // A command whose work goes on after it returned (a page script held by
  // an alert) says here why the line has not ended yet, as the run reports
  // it should the script end first ("never ran: ...").
  std::string stillWaiting = {};
  // Called once that work has ended, with its failure if it failed: the run
  // then stops after the line then running, naming this one. Harmless once
  // the run has ended.
  std::function<void(const std::optional<std::string>& failure)> endedLater = {};

  std::optional<std::string> usageError(std::string why) {
    wrongArguments = true;
    return why;
  }
};

// Returns an error text, or nothing on success.
using StartupStepFn = std::function<std::optional<std::string>(const LaunchContext&)>;
using ScriptCommandFn = std::function<std::optional<std::string>(const std::vector<std::string>& args, ScriptContext&)>;
using DumpSectionFn = std::function<void(std::ostream&)>;

class LaunchHooks {
 public:
  struct StartupStep {
    int order;
    std::string name;
    StartupStepFn fn;
  };
  struct ScriptCommand {
    std::string name;
    std::string usage;
    ScriptCommandFn fn;
  };
  struct DumpSection {
    int order;
    std::string name;
    DumpSectionFn fn;
  };

  // Steps run in ascending order (then by name) after the settings are loaded.
  static void registerStartupStep(int order, std::string name, StartupStepFn fn);
  // A second command of the same name replaces the first.
  static void registerScriptCommand(std::string name, std::string usage, ScriptCommandFn fn);
  // Sections print in ascending order (then by name).
  static void registerDumpSection(int order, std::string name, DumpSectionFn fn);

  static std::vector<StartupStep> startupSteps();
  static std::optional<ScriptCommand> scriptCommand(const std::string& name);
  static std::vector<ScriptCommand> scriptCommands();
  static std::vector<DumpSection> dumpSections();

  // For registration at static initialisation:
  //   static LaunchHooks::Registrar tap([] { registerScriptCommand(...); });
  struct Registrar {
    explicit Registrar(const std::function<void()>& registerFn) { registerFn(); }
  };
};

inline void registerScriptCommand(std::string name, std::string usage, ScriptCommandFn fn) {
  LaunchHooks::registerScriptCommand(std::move(name), std::move(usage), std::move(fn));
}
inline void registerScriptCommand(std::string name, ScriptCommandFn fn) {
  std::string usage = name;
  LaunchHooks::registerScriptCommand(std::move(name), std::move(usage), std::move(fn));
}

}  // namespace qf::app
