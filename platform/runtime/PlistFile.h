#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::platform {

struct PlistEntry;

// One value of an XML property list as the bundle's resource files hold it.
struct PlistValue {
  enum class Kind { kDict, kArray, kString, kOther };
  Kind kind = Kind::kOther;
  // The element's name ("string", "integer", "dict"...).
  std::string element;
  // The text of a leaf (a string, number, date...).
  std::string text;
  // A dictionary's entries in file order (a later equal key comes later).
  std::vector<PlistEntry> entries;
  // An array's items.
  std::vector<PlistValue> items;

  bool isString() const { return kind == Kind::kString; }
  // The last entry of a dictionary under `key`, or null.
  const PlistValue* find(std::string_view key) const;
};

// One key of a dictionary and its value.
struct PlistEntry {
  std::string key;
  PlistValue value;
};

// The one reader of the bundle's property lists (help, bank names, emoji
// table, bank list). Data only: no network, no DTD, no entity is ever
// expanded, and a file that declares entities of its own is refused whole,
// since a few nested declarations grow a small file into gigabytes. The
// file's size is capped, so what is kept is bounded by it.
class PlistFile {
 public:
  // The value inside the file's <plist>; nothing for a missing file, one
  // larger than `maxBytes`, one that is not a well-formed property list (a
  // dictionary alternates <key> and a value; a leaf holds only text), or one
  // that declares entities. A refused file (too large, entities) gives one
  // warning naming `name`.
  static std::optional<PlistValue> read(const std::filesystem::path& path, std::uintmax_t maxBytes);
  static std::optional<PlistValue> parse(std::string_view text, std::string_view name);
};

}  // namespace qf::platform
