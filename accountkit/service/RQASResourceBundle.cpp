#include "accountkit/service/RQASResourceBundle.h"

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASDeviceManager.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Runtime.h"

namespace qf::accountkit {
namespace {

// A string table is one JSON object of key to text; anything else reads as an
// empty table.
std::map<std::string, std::string> readTable(const std::filesystem::path& file) {
  std::map<std::string, std::string> table;
  std::ifstream in(file, std::ios::binary);
  if (!in) return table;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string problem;
  auto parsed = platform::BoundedJson::parse(buffer.str(), &problem);
  if (!parsed) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "string table " + file.filename().string() + " " + problem + "; ignored");
    return table;
  }
  const auto& doc = *parsed;
  if (!doc.is_object()) return table;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.value().is_string()) table[it.key()] = it.value().get<std::string>();
  return table;
}

}  // namespace

std::optional<std::filesystem::path> RQASResourceBundle::QuorLoginSDKResourceBundle() {
  for (const char* name : {"QuorLoginSDKResources", "QuorLoginSDKResources.bundle"}) {
    auto path = platform::Bundle::main().root() / name;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return path;
  }
  return std::nullopt;
}

std::string RQASResourceBundle::languageFolderFor(std::string_view kitLanguage) {
  if (kitLanguage == "zh-cn") return "zh-Hans";
  if (kitLanguage == "zh-hk") return "zh-Hant";
  return "en";
}

std::optional<std::string> RQASResourceBundle::localizedStringForKey(const std::filesystem::path& bundle,
                                                                     std::string_view key,
                                                                     std::string_view kitLanguage) {
  std::filesystem::path folder = bundle / (languageFolderFor(kitLanguage) + ".lproj");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  auto table = readTable(folder / "Localizable.json");
  auto it = table.find(std::string(key));
  return it == table.end() ? std::string(key) : it->second;
}

std::optional<std::string> RQAS_localizedStringForKey(std::string_view key) {
  auto bundle = RQASResourceBundle::QuorLoginSDKResourceBundle();
  if (!bundle) return std::nullopt;
  return RQASResourceBundle::localizedStringForKey(*bundle, key, RQASDeviceManager::currentLanguage());
}

std::string RQAS_kitText(std::string_view key) { return RQAS_localizedStringForKey(key).value_or(""); }

}  // namespace qf::accountkit
