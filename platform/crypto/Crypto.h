#pragma once

// Digests, ciphers and encodings the client needs, over OpenSSL 3 EVP.
// None of these throws; a failure is an empty optional.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::platform::crypto {

using Bytes = std::vector<uint8_t>;

Bytes md5(std::string_view data);
Bytes sha1(std::string_view data);
Bytes sha512(std::string_view data);
Bytes md5(const Bytes& data);
Bytes sha1(const Bytes& data);
Bytes sha512(const Bytes& data);

std::string md5Hex(std::string_view text, bool upper = false);
std::string sha1Hex(std::string_view text);
std::string sha512Hex(std::string_view text);

// Lower-case (or upper-case) hex of any byte string.
std::string toHex(const Bytes& bytes, bool upper = false);

// Triple DES (three keys, EDE), ECB mode, PKCS7 padding. The key must be
// exactly 24 bytes; decryption fails on a bad length or bad padding.
std::optional<Bytes> des3EcbEncrypt(const Bytes& key24, const Bytes& data);
std::optional<Bytes> des3EcbDecrypt(const Bytes& key24, const Bytes& data);

// AES-256-GCM. The result of encryption is the ciphertext followed by the
// 16-byte tag; decryption checks the tag and fails on any change.
inline constexpr std::size_t kGcmTagSize = 16;
std::optional<Bytes> aes256GcmEncrypt(const Bytes& key32, const Bytes& iv12, const Bytes& plain);
std::optional<Bytes> aes256GcmDecrypt(const Bytes& key32, const Bytes& iv12, const Bytes& cipherAndTag);

// Standard base64 with padding. Decoding ignores no characters: whitespace or
// any other byte outside the alphabet makes it fail.
std::string base64Encode(const Bytes& data);
std::string base64Encode(std::string_view data);
std::optional<Bytes> base64Decode(std::string_view text);

// Cryptographically secure random bytes; empty (never weak bytes) if the
// system generator fails.
Bytes randomBytes(std::size_t n);

}  // namespace qf::platform::crypto
