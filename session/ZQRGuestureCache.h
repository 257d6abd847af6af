#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::session {

// Each account's gesture digest (upper-case hex MD5 of the path of points
// 1 to 9 in drawing order) in one secure item, and the device's count of
// wrong verifications in user defaults. The path itself is never kept. The
// current account is the account kit's current user.
class ZQRGuestureCache {
 public:
  static constexpr const char* kStoreKey = "app.local.guesture";
  static constexpr const char* kWrongCountKey = "WrongGesCount";
  static constexpr const char* kLegacyKey = "pathInfo";

  ZQRGuestureCache() = delete;

  static void cachePath(const std::string& path);
  // The current account's digest; none when it has none or nobody is
  // logged in.
  static std::optional<std::string> getPath();
  static void removePath();

  static void cacheCount(int64_t count);
  static int64_t wrongGesCount();
  static void clearErrorCount();
};

}  // namespace qf::session
