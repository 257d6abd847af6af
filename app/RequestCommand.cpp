/*
 * Sends one request from the command line and prints its outcome. The words are parsed first, then
 * the settings are loaded, and only then does the runtime start, so a wrong line or settings file
 * ends the command before anything is sent. The network manager's completion stores the reply in
 * locals and quits the main loop, after which the result is printed. Standard output carries the
 * result, standard error the explanations, and the exit code tells usage errors from failed
 * requests.
 */
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "model/ZQRNetworkModel.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/PrintableText.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::app {
namespace {

using nlohmann::json;
using platform::AppSettings;

constexpr char kRequestUsage[] =
    "usage: qorfinity request [--settings FILE] [--sandbox DIR] [--post] [--signed] PATH [key=value ...]";

struct RequestOptions {
  std::optional<std::filesystem::path> settings;
  std::optional<std::filesystem::path> sandbox;
  bool post = false;
  bool sign = false;
  std::string path;
  // An object from the start, so a request without key=value words passes an empty object instead
  // of null.
  json parameters = json::object();
};

// On a bad line returns nothing and leaves the reason in *error. The words "--post api/x a=1=2 b="
// give a POST to api/x with a as "1=2" and b as the empty string, since only the first "="
// divides.
std::optional<RequestOptions> parseRequestOptions(const std::vector<std::string>& args, std::string* error) {
  RequestOptions options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--settings" || arg == "--sandbox") {
      // An empty value counts as a missing one. Any other next word is taken as the value, even
      // one that begins with "--".
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = optionNeedsValue(arg);
        return std::nullopt;
      }
      (arg == "--settings" ? options.settings : options.sandbox) = args[++i];
    } else if (arg == "--post") {
      options.post = true;
    } else if (arg == "--signed") {
      options.sign = true;
    } else if (arg.rfind("--", 0) == 0) {
      *error = unknownOption(arg);
      return std::nullopt;
    } else {
      // The first word without a leading "--" is the PATH, and options after it are not
      // recognised.
      break;
    }
  }
  if (i >= args.size() || args[i].empty()) {
    *error = "no PATH given";
    return std::nullopt;
  }
  options.path = args[i++];
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    auto eq = word.find('=');
    if (eq == std::string::npos) {
      *error = "parameter \"" + platform::printableText(word) + "\" has no \"=\"";
      return std::nullopt;
    }
    std::string key = word.substr(0, eq);
    if (key.empty()) {
      *error = "a parameter has an empty key";
      return std::nullopt;
    }
    // A second value would silently overwrite the first in the object, so it is refused.
    if (options.parameters.contains(key)) {
      *error = "parameter \"" + platform::printableText(key) + "\" is given twice";
      return std::nullopt;
    }
    // Values stay text: n=5 is stored as the string "5", not as a number.
    options.parameters[key] = word.substr(eq + 1);
  }
  return options;
}

// Keeps the reply's `data` object as received.
class RawDataModel : public model::ZQRNetworkModel {
 public:
  // Accepts whatever it is given, so this model turns down no reply for its shape.
  bool initWithDictionary(const json& dictionary, std::string*) override {
    data = dictionary;
    return true;
  }
  json data;
};

// A server's text on one line, with nothing a terminal would act on.
std::string oneLine(const std::string& text) { return platform::printableText(text, 1000); }

}  // namespace

int requestCommand(const std::vector<std::string>& args) {
  // Only before PATH: after it every word is a parameter.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kRequestUsage << "\n"
                << "  --settings FILE  settings file (default: settings.json in the sandbox, if present)\n"
                << "  --sandbox DIR    the app's data folder, whose logged-in session the request carries\n"
                << "  --post           a POST request (default: GET)\n"
                << "  --signed         signs the parameters as the client's signed requests do\n"
                << "  PATH             a path on the configured rest host (api/user/userInfo/), or an\n"
                << "                   absolute http(s) address\n"
                << "  key=value        a request parameter\n"
                << "prints \"ok\" and the reply's data, or \"error CODE MESSAGE\"\n";
      return kExitOk;
    }
    if (arg.rfind("--", 0) != 0) break;
    // Steps over the option's value: in "--sandbox dir --help" the word dir would otherwise look
    // like the PATH and end the search, and in "--sandbox --help" the last word is a folder's
    // name.
    if (arg == "--settings" || arg == "--sandbox") ++i;
  }
  std::string error;
  auto options = parseRequestOptions(args, &error);
  if (!options) {
    std::cerr << "qorfinity request: " << error << "\n" << kRequestUsage << "\n";
    return kExitUsage;
  }

  std::filesystem::path sandboxRoot = options->sandbox ? *options->sandbox : platform::Sandbox::defaultRoot();
  std::optional<std::filesystem::path> settingsFile = options->settings;
  std::error_code ec;
  // A file named with --settings wins, and an absent default one is no error. With ec a failed
  // check reads as absent instead of throwing, which matters as the try block starts further down.
  if (!settingsFile && std::filesystem::exists(sandboxRoot / "settings.json", ec)) settingsFile = sandboxRoot / "settings.json";
  if (settingsFile) {
    if (auto failure = AppSettings::loadFile(*settingsFile)) {
      std::cerr << "qorfinity request: " << platform::printableText(*failure, 4096) << "\n";
      return kExitUsage;
    }
  }
  for (const auto& warning : AppSettings::shared().warnings) std::cerr << "qorfinity request: " << warning << "\n";

  try {
    platform::Runtime::StartOptions start;
    start.sandboxRoot = sandboxRoot;
    start.mainLoop = platform::RunLoop::Mode::RealTime;
    platform::Runtime::start(start);
    // No start-up step runs here: the request carries the session the
    // account kit keeps in this sandbox, read without setting the kit up.
    network::setSessionSource(session::ZQRUserInfoCenter::share());

    bool done = false;
    bool success = false;
    std::shared_ptr<model::ZQRNetworkModel> object;
    auto complete = [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
      done = true;
      success = ok;
      object = std::move(o);
      // Ends runFor as soon as the answer is in instead of after the full 60 seconds.
      platform::RunLoop::main().quit();
    };
    model::ZQRModelClass modelClass = model::ZQRModelClass::of<RawDataModel>("RawDataModel");
    if (options->post) {
      network::ZQRNetworkManager::postRequestWithUrl(options->path, options->parameters, options->sign, modelClass,
                                                     complete);
    } else {
      network::ZQRNetworkManager::getRequestWithUrl(options->path, options->parameters, options->sign, modelClass,
                                                    complete);
    }
    // The request's own 20 s timeout ends the wait; this only guards against a hang.
    platform::RunLoop::main().runFor(60);
    if (!done) {
      std::cout << "error 1 " << network::ZQRNetworkErrorModel::modelNetworkError(std::nullopt)->message() << "\n";
      std::cerr << "qorfinity request: no answer arrived\n";
      return kExitFailure;
    }
    if (success) {
      std::cout << "ok\n";
      // A success without an object as its data prints only "ok". The dump is a single line, and
      // invalid UTF-8 is replaced where the default handler would throw.
      if (auto raw = std::dynamic_pointer_cast<RawDataModel>(object); raw && raw->data.is_object()) {
        std::cout << raw->data.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
      }
      std::cout.flush();
      return kExitOk;
    }
    // The cast gives null when the object is no error model; the line then has code 1 and an empty
    // message.
    auto failure = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
    std::cout << "error " << (failure ? failure->code() : 1) << " " << oneLine(failure ? failure->message() : "") << "\n";
    if (failure && failure->error()) std::cerr << "qorfinity request: " << oneLine(failure->error()->description) << "\n";
    std::cout.flush();
    return kExitFailure;
  } catch (const std::exception& e) {
    std::cerr << "qorfinity request: " << oneLine(e.what()) << "\n";
    std::cout << "error 1 " << network::ZQRNetworkErrorModel::modelNetworkError(std::nullopt)->message() << "\n";
    return kExitFailure;
  }
}

}  // namespace qf::app
