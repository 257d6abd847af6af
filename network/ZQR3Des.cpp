#include "network/ZQR3Des.h"

#include "platform/crypto/Crypto.h"

namespace qf::network {

namespace {

std::optional<ZQR3Des::Bytes> joinedKey(const ZQR3Des::Bytes& key1, const ZQR3Des::Bytes& key2,
                                        const ZQR3Des::Bytes& key3) {
  if (key1.empty() || key2.empty() || key3.empty()) return std::nullopt;
  ZQR3Des::Bytes key;
  key.insert(key.end(), key1.begin(), key1.end());
  key.insert(key.end(), key2.begin(), key2.end());
  key.insert(key.end(), key3.begin(), key3.end());
  // Only the first 24 bytes take part; a shorter key cannot make a three-key cipher.
  if (key.size() < 24) return std::nullopt;
  key.resize(24);
  return key;
}

}  // namespace

std::optional<ZQR3Des::Bytes> ZQR3Des::encryptWithDataKey(const Bytes& data, const Bytes& key1, const Bytes& key2,
                                                          const Bytes& key3) {
  if (data.empty()) return std::nullopt;
  auto key = joinedKey(key1, key2, key3);
  if (!key) return std::nullopt;
  try {
    return platform::crypto::des3EcbEncrypt(*key, data);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ZQR3Des::Bytes> ZQR3Des::decryptWithDataKey(const Bytes& data, const Bytes& key1, const Bytes& key2,
                                                          const Bytes& key3) {
  if (data.empty()) return std::nullopt;
  auto key = joinedKey(key1, key2, key3);
  if (!key) return std::nullopt;
  try {
    return platform::crypto::des3EcbDecrypt(*key, data);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace qf::network
