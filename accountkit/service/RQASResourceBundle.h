#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qf::accountkit {

// The kit's resource bundle "QuorLoginSDKResources" and its string tables:
// one "<lang>.lproj/Localizable.json" per language folder ("zh-Hans",
// "zh-Hant", "en"), keyed by the Chinese source texts.
class RQASResourceBundle {
 public:
  // The bundle inside the main bundle's resources; none when the app does not
  // carry it.
  static std::optional<std::filesystem::path> QuorLoginSDKResourceBundle();

  // "zh-Hans" for "zh-cn", "zh-Hant" for "zh-hk", "en" otherwise.
  static std::string languageFolderFor(std::string_view kitLanguage);

  // The text for a key in the bundle's folder for the language: the key itself
  // when the table has no entry, none when the bundle or folder is missing.
  static std::optional<std::string> localizedStringForKey(const std::filesystem::path& bundle, std::string_view key,
                                                          std::string_view kitLanguage);
};

// Looked up in the kit bundle with the kit's current language.
std::optional<std::string> RQAS_localizedStringForKey(std::string_view key);
// The same, or "" when there is no text at all.
std::string RQAS_kitText(std::string_view key);

}  // namespace qf::accountkit
