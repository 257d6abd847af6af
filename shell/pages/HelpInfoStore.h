#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf::shell {

// One entry of a page's help: what the help popup shows.
struct HelpItem {
  std::string title;
  std::string content;
  bool operator==(const HelpItem&) const = default;
};

// Page class name to the page's help items.
using HelpInfoDic = std::map<std::string, std::vector<HelpItem>>;

// The help dictionary, kept for the run. The base page stores what it read
// from the bundle's help file; the user-session facade reads and writes the
// same store.
class HelpInfoStore {
 public:
  static constexpr const char* kResource = "Attachments/helpContent";
  // A help file larger than this is damaged.
  static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

  static HelpInfoStore& shared();

  std::optional<HelpInfoDic> helpInfoDic() const;
  void setHelpInfoDic(std::optional<HelpInfoDic> dic);

  // The stored dictionary; when none is stored yet, the bundle's help file,
  // stored when it reads. Nothing for a missing, oversized or malformed file
  // (read again next time).
  std::optional<HelpInfoDic> loadHelpInfoDic();

  // An XML property list whose root dictionary maps names to arrays of
  // dictionaries with "title" and "content"; nothing for anything else.
  static std::optional<HelpInfoDic> readHelpFile(const std::filesystem::path& path);

 private:
  mutable std::mutex mutex_;
  std::optional<HelpInfoDic> dic_;
};

}  // namespace qf::shell
