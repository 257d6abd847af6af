/*
 * Turns three setting texts into key parts, or reports a malformed setting without revealing it.
 */
#include "network/DesKeyParts.h"

#include <map>
#include <mutex>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/Runtime.h"

namespace qf::network {
namespace {

bool isEightDigits(const std::string& part) {
  if (part.size() != 8) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<DesKeyParts> desKeyParts(const std::array<std::string, 3>& parts, const std::string& offReport) {
  if (isEightDigits(parts[0]) && isEightDigits(parts[1]) && isEightDigits(parts[2])) {
    auto bytes = [](const std::string& s) { return ZQR3Des::Bytes(s.begin(), s.end()); };
    return DesKeyParts{bytes(parts[0]), bytes(parts[1]), bytes(parts[2])};
  }
  static std::mutex mutex;
  // Digests only, so a value never stays in memory in clear.
  static std::map<std::string, std::string> lastReported;
  // The newlines keep different splits apart: "ab", "c" and "a", "bc" would otherwise share a
  // digest.
  std::string fingerprint = platform::crypto::sha512Hex(parts[0] + '\n' + parts[1] + '\n' + parts[2]);
  std::lock_guard lock(mutex);
  // A message seen for the first time has an empty entry here, which no digest equals, so it is
  // reported. Only the latest digest is kept per message: A, A, B reports twice.
  if (fingerprint != lastReported[offReport]) {
    lastReported[offReport] = fingerprint;
    platform::Runtime::report(platform::Runtime::Severity::Warning, offReport);
  }
  return std::nullopt;
}

}  // namespace qf::network
