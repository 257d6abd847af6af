#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "app/Commands.h"
#include "app/LaunchHooks.h"
#include "app/ScriptRunner.h"
#include "network/ServerConfig.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Application.h"

namespace qf::app {
namespace {

using platform::AppSettings;

constexpr char kRunUsage[] = "usage: qorfinity run [--settings FILE] [--sandbox DIR] [--script FILE|-] [--verbose]";

struct RunOptions {
  std::optional<std::filesystem::path> settings;
  std::optional<std::filesystem::path> sandbox;
  std::optional<std::string> script;
  bool verbose = false;
};

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string* error) {
  RunOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "--settings" || arg == "--sandbox" || arg == "--script") {
      if (!hasValue || args[i + 1].empty()) {
        *error = optionNeedsValue(arg);
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (arg == "--settings") options.settings = value;
      if (arg == "--sandbox") options.sandbox = value;
      if (arg == "--script") options.script = value;
    } else {
      *error = unknownOption(arg);
      return std::nullopt;
    }
  }
  return options;
}

void printEnvironment(std::ostream& out) {
  const AppSettings& s = AppSettings::shared();
  // The environment in effect, as the request core reads it.
  const network::ServerConfig& config = network::serverConfig();
  out << "environment: " << config.config() << " " << AppSettings::environmentName(config.config()) << "\n";
  out << "rest host: " << config.restServerURL() << "\n";
  out << "web host: " << config.h5ServerURL() << "\n";
  out << "transport: "
      << (config.boolAuthSslCertificate() ? "https, pinned certificate " + s.pinnedCertificate : std::string("http"))
      << "\n";
}

const LaunchHooks::Registrar kEnvironmentSection([] {
  LaunchHooks::registerDumpSection(0, "environment", printEnvironment);
});

// Real-time runs end on SIGINT or SIGTERM: a thread waits for the signal and
// asks the main loop to quit, so no handler runs in signal context.
// The signals are blocked before any thread starts, so every thread inherits
// the mask and only the waiter receives them.
sigset_t quitSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  return signals;
}

int runRealTime() {
  const sigset_t signals = quitSignals();
  std::thread waiter([signals] {
    int received = 0;
    sigwait(&signals, &received);
    platform::RunLoop::main().post([] { platform::RunLoop::main().quit(); });
  });
  platform::RunLoop::main().run();
  // Wakes the waiter when the loop ended for another reason.
  pthread_kill(waiter.native_handle(), SIGUSR1);
  waiter.join();
  return kExitOk;
}

// The end of a run is the application's termination, as on the phone.
void terminateApplication(bool scripted) {
  auto& application = uikit::Application::shared();
  if (application.delegate()) {
    application.terminate();
    if (scripted) platform::RunLoop::main().runUntilIdle();
  }
  // What the main loop still holds (a page waiting to be presented, a
  // handler's captures) goes now, while everything it reaches on its way
  // out is there: left to the process's end, the loop would go after the
  // statics those pages use. A page that goes may post work of its own.
  for (int round = 0; round < 8 && platform::RunLoop::main().pendingCount() > 0; ++round) {
    platform::RunLoop::resetMain(platform::RunLoop::main().mode());
  }
}

}  // namespace

int runCommand(const std::vector<std::string>& args) { return runClient("run", args); }

int runClient(const std::string& command, const std::vector<std::string>& args) {
  const std::string prefix = "qorfinity " + command + ": ";
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kRunUsage << "\n"
                << "  --settings FILE  settings file (default: settings.json in the sandbox, if present)\n"
                << "  --sandbox DIR    the app's data folder (default: " << platform::Sandbox::defaultRoot().string()
                << ")\n"
                << "  --script FILE|-  run the driver commands of FILE (or standard input) on a virtual clock\n"
                << "  --verbose        also the statistics' and the account kit's info lines on standard error\n"
                << "script commands: advance SECONDS, dump, quit";
      for (const auto& command : LaunchHooks::scriptCommands()) std::cout << ", " << command.usage;
      std::cout << "\n";
      return kExitOk;
    }
  }
  std::string error;
  const auto options = parseRunOptions(args, &error);
  if (!options) {
    std::cerr << prefix << error << "\n" << kRunUsage << "\n";
    return kExitUsage;
  }

  std::ifstream scriptFile;
  std::istream* script = nullptr;
  if (options->script) {
    if (*options->script == "-") {
      script = &std::cin;
    } else {
      // A directory opens but reads as nothing, which would pass for an
      // empty script.
      std::error_code ec;
      const bool directory = std::filesystem::is_directory(*options->script, ec);
      errno = 0;
      if (!directory) scriptFile.open(*options->script);
      if (directory || !scriptFile) {
        const int why = errno;
        std::cerr << (prefix + "cannot read script " + platform::printableText(*options->script) + ": " +
                      (directory ? "it is a directory" : why ? std::strerror(why) : "it cannot be opened") + "\n");
        return kExitFailure;
      }
      script = &scriptFile;
    }
  }

  LaunchContext context;
  context.scripted = script != nullptr;
  context.verbose = options->verbose;
  context.sandboxRoot = options->sandbox ? *options->sandbox : platform::Sandbox::defaultRoot();

  // Settings come first: a bad file stops the start before anything is touched.
  const auto sandboxSettings = context.sandboxRoot / "settings.json";
  std::error_code ec;
  if (options->settings) {
    context.settingsFile = options->settings;
  } else if (std::filesystem::exists(sandboxSettings, ec)) {
    context.settingsFile = sandboxSettings;
  }
  if (context.settingsFile) {
    if (auto failure = AppSettings::loadFile(*context.settingsFile)) {
      std::cerr << (prefix + platform::printableText(*failure, 4096) + "\n");
      return kExitFailure;
    }
  }
  // Each line in one write: the sandbox of `demo` shares the terminal.
  for (const auto& warning : AppSettings::shared().warnings) std::cerr << (prefix + warning + "\n");

  if (!context.scripted) {
    const sigset_t signals = quitSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  }
  platform::Runtime::StartOptions start;
  start.sandboxRoot = context.sandboxRoot;
  start.mainLoop = context.scripted ? platform::RunLoop::Mode::Virtual : platform::RunLoop::Mode::RealTime;
  platform::Runtime::start(start);
  // Before anything of the client reads the time.
  if (const auto clockStart = AppSettings::shared().clockStart) {
    platform::RunLoop::main().setWallSeconds(static_cast<double>(*clockStart));
  }
  // Opened now, so a damaged file is reported at start rather than at its
  // first use, possibly much later.
  platform::UserDefaults::standard();
  platform::SecureItemStore::shared();

  std::cout << "qorfinity " << (AppSettings::kDeveloperToolsBuild ? "(developer build)" : "(release build)") << "\n"
            << "sandbox: " << platform::Sandbox::shared().root().string() << "\n"
            << "resources: " << platform::Bundle::main().root().string() << "\n"
            << "settings: " << (context.settingsFile ? context.settingsFile->string() : "built-in") << "\n";
  printEnvironment(std::cout);
  std::cout.flush();
  // The resources hold no certificate: a deployment names its own. Without
  // it each pinned request fails with its own error, long after the start
  // whose header named the file.
  if (network::serverConfig().boolAuthSslCertificate()) {
    const std::string& pin = AppSettings::shared().pinnedCertificate;
    std::string why;
    if (!network::ZQRNetworkManager::readPinnedCertificate(pin, &why)) {
      std::cerr << (prefix + "the pinned certificate " + platform::printableText(pin) + " " + why +
                    "; no https connection is made to a host without its own pin in \"hostPins\" until the "
                    "setting \"pinnedCertificate\" names one\n");
    }
  }

  for (const auto& step : LaunchHooks::startupSteps()) {
    std::optional<std::string> failure;
    try {
      failure = step.fn(context);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) {
      std::cerr << (prefix + "start-up step " + step.name + " failed: " + *failure + "\n");
      return kExitFailure;
    }
  }

  if (!script) {
    const int status = runRealTime();
    terminateApplication(false);
    return status;
  }
  ScriptRunner runner(std::cout, std::cerr);
  const int status = runner.run(*script);
  terminateApplication(true);
  std::cout.flush();
  return status;
}

}  // namespace qf::app
