#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qf::web::chat {

// The emoji codes the chat offers and the package's table from code to
// image name. The keyboard draws its keys from it, the text cells their
// inline images, and the page removes whole codes from its text box with
// the same list.
class ZQRExpressionTable {
 public:
  static constexpr const char* kResource = "Attachments/Expression";
  // Image sets the names of the table are looked up in.
  static constexpr const char* kOriginalImageFormat = "OriginalExpression.bundle/";
  static constexpr const char* kClippedImageFormat = "ClippedExpression.bundle/";
  // A table larger than this is damaged.
  static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

  // The 75 codes in keyboard order.
  static const std::vector<std::string>& codes();

  // The package's table read afresh; empty when it is missing, oversized
  // or not a dictionary of texts (the codes then show as plain text).
  static std::map<std::string, std::string> load();
  static std::map<std::string, std::string> readFile(const std::filesystem::path& path);
};

}  // namespace qf::web::chat
