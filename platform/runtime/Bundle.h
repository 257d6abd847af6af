#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::platform {

// The app package's resources: the information dictionary (Info.json), the
// string tables (<language>.lproj/<Table>.json), named resources and images
// (Images/<name>[@2x|@3x].png). Read from the `resources` folder installed
// beside the executable, or from the source tree in a build tree.
class Bundle {
 public:
  static Bundle& main();
  // The first existing of: $QORFINITY_RESOURCES, <exe dir>/../share/qorfinity/resources,
  // <exe dir>/resources, the source tree's resources folder.
  static std::filesystem::path defaultRoot();

  void setRoot(const std::filesystem::path& root);
  std::filesystem::path root() const;

  // The whole information dictionary; an empty object when Info.json is
  // missing or unreadable (reported once).
  nlohmann::json infoDictionary() const;
  // null when absent.
  nlohmann::json infoValue(std::string_view key) const;
  std::string shortVersion() const;
  std::string buildVersion() const;
  std::string bundleIdentifier() const;
  // The first scheme of each "CFBundleURLTypes" entry, in order.
  std::vector<std::string> urlSchemes() const;

  // The text of `key` in the table (default "Localizable") for the language
  // (default the development region), falling back to "Base"; the key itself
  // when no table has it.
  std::string localizedString(std::string_view key, std::string_view table = "Localizable",
                              std::string_view language = "") const;

  // A resource by its relative name ("Attachments/qu.der"). Names that would
  // leave the resources folder find nothing.
  std::optional<std::filesystem::path> resourcePath(std::string_view name) const;
  std::optional<std::filesystem::path> resourcePath(std::string_view name, std::string_view extension) const;
  // An image by name, as the platform's image loading finds it: the name as
  // given, or with ".png"/".jpg" and the @2x/@3x variants, under Images/.
  std::optional<std::filesystem::path> imagePath(std::string_view name) const;
  bool imageExists(std::string_view name) const;

 private:
  const nlohmann::json& infoLocked() const;
  const nlohmann::json& tableLocked(const std::string& language, const std::string& table) const;
  std::optional<std::filesystem::path> safeJoinLocked(std::string_view name) const;

  mutable std::mutex mutex_;
  mutable std::filesystem::path root_;
  mutable std::optional<nlohmann::json> info_;
  mutable std::map<std::pair<std::string, std::string>, nlohmann::json> tables_;
};

}  // namespace qf::platform
