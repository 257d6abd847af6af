/*
 * Locates the resources folder and answers lookups in it: values of Info.json, localized strings,
 * and paths of named files and images. The root, the parsed dictionary and each string table are
 * found on first use and then kept, all guarded by one mutex. Public methods that touch this state
 * take the lock themselves, while the helpers ending in Locked expect it held. The mutex is not
 * recursive, so code holding it must call only those helpers. Changing the root drops what was
 * cached from the old one.
 */
#include "platform/runtime/Bundle.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform {

namespace {

// Gives an empty path when the link cannot be read, which makes defaultRoot() skip the folders
// beside the executable.
std::filesystem::path executableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// The error_code overload turns a failed lookup, such as a denied parent folder, into false
// instead of an exception.
bool isDirectory(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool isFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Reads a JSON object file. A missing file gives nullopt silently; an
// unreadable or malformed one is reported and gives nullopt.
std::optional<nlohmann::json> readJsonObject(const std::filesystem::path& path) {
  if (!isFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Reading through rdbuf() leaves the state of `in` alone, so this catches a file that could not
  // be opened. An empty file gets past it and is refused by the parser below.
  if (!in.good() && !in.eof()) {
    Runtime::report(Runtime::Severity::Warning, "cannot read bundle resource " + path.string());
    return std::nullopt;
  }
  std::string problem;
  auto value = BoundedJson::parse(text.str(), &problem);
  if (!value) {
    Runtime::report(Runtime::Severity::Warning, "bundle resource " + path.string() + " " + problem + "; ignored");
    return std::nullopt;
  }
  if (!value->is_object()) {
    Runtime::report(Runtime::Severity::Warning, "bundle resource " + path.string() + " is not a JSON object; ignored");
    return std::nullopt;
  }
  return value;
}

}  // namespace

Bundle& Bundle::main() {
  static Bundle instance;
  return instance;
}

// An environment value that is not an existing directory is passed over. The final fallback is
// returned without a check, so callers may get a folder that does not exist and then find nothing
// in it.
std::filesystem::path Bundle::defaultRoot() {
  if (const char* env = std::getenv("QORFINITY_RESOURCES"); env && *env && isDirectory(env)) return env;
  auto exeDir = executableDir();
  if (!exeDir.empty()) {
    for (auto candidate : {exeDir / ".." / "share" / "qorfinity" / "resources", exeDir / "resources"}) {
      // Normalizing removes the "..": from /opt/app/bin the first candidate becomes
      // /opt/app/share/qorfinity/resources.
      if (isDirectory(candidate)) return candidate.lexically_normal();
    }
  }
#ifdef QORFINITY_SOURCE_DIR
  return std::filesystem::path(QORFINITY_SOURCE_DIR) / "resources";
#else
  return exeDir / "resources";
#endif
}

void Bundle::setRoot(const std::filesystem::path& root) {
  std::lock_guard lock(mutex_);
  root_ = root;
  // Root and caches change under one lock, so no reader sees the new root with old contents. An
  // empty `root` makes the next lookup call defaultRoot() again.
  info_.reset();
  tables_.clear();
}

std::filesystem::path Bundle::root() const {
  std::lock_guard lock(mutex_);
  if (root_.empty()) root_ = defaultRoot();
  return root_;
}

// Call with mutex_ held. The reference lasts only until setRoot() resets info_, so public callers
// copy what they need before unlocking.
const nlohmann::json& Bundle::infoLocked() const {
  if (!info_) {
    if (root_.empty()) root_ = defaultRoot();
    auto path = root_ / "Info.json";
    auto loaded = readJsonObject(path);
    // readJsonObject() is silent about a missing file but has already reported a malformed one, so
    // only the missing case is reported here.
    if (!loaded && !isFile(path)) {
      Runtime::report(Runtime::Severity::Warning, "no information dictionary at " + path.string());
    }
    // Failure is cached as an empty object, so the file is tried, and its problem reported, once
    // per root.
    info_ = loaded.value_or(nlohmann::json::object());
  }
  return *info_;
}

nlohmann::json Bundle::infoDictionary() const {
  std::lock_guard lock(mutex_);
  return infoLocked();
}

nlohmann::json Bundle::infoValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto& info = infoLocked();
  auto it = info.find(key);
  return it == info.end() ? nlohmann::json() : *it;
}

static std::string stringOrEmpty(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::string Bundle::shortVersion() const { return stringOrEmpty(infoValue("CFBundleShortVersionString")); }
std::string Bundle::buildVersion() const { return stringOrEmpty(infoValue("CFBundleVersion")); }
std::string Bundle::bundleIdentifier() const { return stringOrEmpty(infoValue("CFBundleIdentifier")); }

// Works on the copy infoValue() returns, so it needs no lock. Malformed entries are skipped:
// [{"CFBundleURLSchemes": ["a", "b"]}, {}] gives just "a".
std::vector<std::string> Bundle::urlSchemes() const {
  std::vector<std::string> schemes;
  auto types = infoValue("CFBundleURLTypes");
  if (!types.is_array()) return schemes;
  for (const auto& type : types) {
    if (!type.is_object()) continue;
    auto it = type.find("CFBundleURLSchemes");
    if (it == type.end() || !it->is_array() || it->empty() || !(*it)[0].is_string()) continue;
    schemes.push_back((*it)[0].get<std::string>());
  }
  return schemes;
}

// Call with mutex_ held. A missing or malformed table is cached as an empty object and not read
// again until the root changes. Adding further tables to the map leaves earlier references valid.
const nlohmann::json& Bundle::tableLocked(const std::string& language, const std::string& table) const {
  auto key = std::make_pair(language, table);
  auto it = tables_.find(key);
  if (it == tables_.end()) {
    if (root_.empty()) root_ = defaultRoot();
    auto loaded = readJsonObject(root_ / (language + ".lproj") / (table + ".json"));
    it = tables_.emplace(key, loaded.value_or(nlohmann::json::object())).first;
  }
  return it->second;
}

std::string Bundle::localizedString(std::string_view key, std::string_view table, std::string_view language) const {
  std::lock_guard lock(mutex_);
  std::string tableName(table.empty() ? std::string_view("Localizable") : table);
  // Table and language names come from callers; keep them inside the bundle.
  if (tableName.find('/') != std::string::npos || tableName.find("..") != std::string::npos) return std::string(key);
  std::vector<std::string> languages;
  if (!language.empty()) languages.emplace_back(language);
  const auto& info = infoLocked();
  if (auto it = info.find("CFBundleDevelopmentRegion"); it != info.end() && it->is_string()) {
    languages.push_back(it->get<std::string>());
  }
  languages.emplace_back("Base");
  // With language "fr" and development region "en" the order is fr, en, Base. An unusable language
  // name or a non-string entry moves on to the next language rather than ending the search.
  for (const auto& lang : languages) {
    if (lang.find('/') != std::string::npos || lang.find("..") != std::string::npos) continue;
    const auto& strings = tableLocked(lang, tableName);
    auto it = strings.find(key);
    if (it != strings.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(key);
}

// Call with mutex_ held. Absolute names are refused because joining one would replace the root
// entirely. Parts are compared whole, so "a..b.png" passes while "a/../b" does not. Whether the
// file exists is left to the caller.
std::optional<std::filesystem::path> Bundle::safeJoinLocked(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  std::filesystem::path relative(name);
  if (relative.is_absolute()) return std::nullopt;
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  if (root_.empty()) root_ = defaultRoot();
  return root_ / relative;
}

std::optional<std::filesystem::path> Bundle::resourcePath(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto path = safeJoinLocked(name);
  if (!path || !isFile(*path)) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> Bundle::resourcePath(std::string_view name, std::string_view extension) const {
  if (extension.empty()) return resourcePath(name);
  std::string full(name);
  // "der" and ".der" both turn "qu" into "qu.der".
  if (extension.front() != '.') full += '.';
  full += extension;
  return resourcePath(full);
}

std::optional<std::filesystem::path> Bundle::imagePath(std::string_view name) const {
  std::lock_guard lock(mutex_);
  if (name.empty()) return std::nullopt;
  std::string base(name);
  std::vector<std::string> candidates{base};
  if (std::filesystem::path(base).extension().empty()) {
    for (const char* ext : {".png", ".jpg"}) {
      for (const char* scale : {"", "@2x", "@3x"}) candidates.push_back(base + scale + ext);
    }
  }
  for (const auto& candidate : candidates) {
    // Images/ is tried before the root for each candidate, so an earlier candidate in the root
    // wins over a later one in Images/.
    for (const std::string prefix : {"Images/", ""}) {
      auto path = safeJoinLocked(prefix + candidate);
      if (path && isFile(*path)) return path;
    }
  }
  return std::nullopt;
}

bool Bundle::imageExists(std::string_view name) const { return imagePath(name).has_value(); }

}  // namespace qf::platform
