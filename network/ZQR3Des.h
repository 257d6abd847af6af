#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qf::network {

// Three-key triple DES in ECB mode with PKCS7 padding, the key given as three
// parts that are joined in order. Any absent or empty input, a key shorter
// than 24 bytes and any cipher failure give nothing.
class ZQR3Des {
 public:
  using Bytes = std::vector<uint8_t>;

  static std::optional<Bytes> encryptWithDataKey(const Bytes& data, const Bytes& key1, const Bytes& key2,
                                                 const Bytes& key3);
  static std::optional<Bytes> decryptWithDataKey(const Bytes& data, const Bytes& key1, const Bytes& key2,
                                                 const Bytes& key3);
};

}  // namespace qf::network
