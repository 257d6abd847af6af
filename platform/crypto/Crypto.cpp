/*
 * Wraps OpenSSL's EVP calls, and a hand-written base64 codec, behind functions that take and
 * return whole byte strings. Each digest passes an algorithm fetched once to a shared helper, and
 * the hex forms run that result through toHex. Both triple DES entry points share des3, while the
 * GCM pair keeps the tag at the end of the ciphertext. A failed cipher call or base64 decode gives
 * an empty optional, whereas a failed digest or random request gives an empty vector.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <memory>

namespace qf::platform::crypto {
namespace {

// Lets unique_ptr free the context on every return path, so the early exits below need no cleanup.
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Hashes in one pass into a buffer big enough for any EVP digest, then keeps the len bytes
// written, 16 for MD5 or 64 for SHA-512. An empty result means failure, since even empty input has
// a digest.
Bytes digest(const EVP_MD* md, const uint8_t* data, std::size_t size) {
    MdCtx ctx(EVP_MD_CTX_new());
    std::array<uint8_t, EVP_MAX_MD_SIZE> out{};
    unsigned int len = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data, size) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1) {
        return {};
    }
    return Bytes(out.begin(), out.begin() + len);
}

// Hashes the bytes as they stand and goes by the view's size, so embedded zero bytes count.
Bytes digest(const EVP_MD* md, std::string_view text) {
    return digest(md, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Fetched once: the implicit fetch behind EVP_sha512() and the like looks the
// algorithm up in the provider store on every digest.
const EVP_MD* md5Md() {
    // A function static is initialised once even with several threads calling. The fetched method
    // is never freed and serves until the process ends.
    static const EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}
const EVP_MD* sha1Md() {
    static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return md;
}
const EVP_MD* sha512Md() {
    static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    return md;
}

// EVP takes lengths as int, so larger sizes must be refused before the casts below.
bool fitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

std::optional<Bytes> des3(const Bytes& key, const Bytes& data, bool encrypt) {
    if (key.size() != 24 || !fitsInt(data.size())) return std::nullopt;
    // Padding makes every ciphertext at least one whole 8-byte block, so other lengths cannot be
    // decrypted.
    if (!encrypt && (data.empty() || data.size() % 8 != 0)) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, key.data(), nullptr,
                          encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // PKCS7 is OpenSSL's default padding; set explicitly so a default change cannot slip by.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // Padding adds 1 to 8 bytes: 5 bytes of data encrypt to 8, and 16 bytes to 24.
    Bytes out(data.size() + 8);
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len, data.data(), static_cast<int>(data.size())) != 1) {
        return std::nullopt;
    }
    total = len;
    // Encrypting writes the last padded block here. Decrypting checks and strips the padding here,
    // so a wrong key usually fails at this call and not earlier.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    out.resize(static_cast<std::size_t>(total));
    return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character to its 6-bit value, or -1 outside the alphabet. The '=' sign also gives -1, so
// the decoder handles padding before calling this.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Bytes md5(std::string_view data) { return digest(md5Md(), data); }
Bytes sha1(std::string_view data) { return digest(sha1Md(), data); }
Bytes sha512(std::string_view data) { return digest(sha512Md(), data); }
Bytes md5(const Bytes& data) { return digest(md5Md(), data.data(), data.size()); }
Bytes sha1(const Bytes& data) { return digest(sha1Md(), data.data(), data.size()); }
Bytes sha512(const Bytes& data) { return digest(sha512Md(), data.data(), data.size()); }

std::string toHex(const Bytes& bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // The high half comes first: 0xA5 gives "a5".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0f]);
    }
    return out;
}

// A failed digest comes out of the hex forms as an empty string.
std::string md5Hex(std::string_view text, bool upper) { return toHex(md5(text), upper); }
std::string sha1Hex(std::string_view text) { return toHex(sha1(text)); }
std::string sha512Hex(std::string_view text) { return toHex(sha512(text)); }

std::optional<Bytes> des3EcbEncrypt(const Bytes& key24, const Bytes& data) { return des3(key24, data, true); }
std::optional<Bytes> des3EcbDecrypt(const Bytes& key24, const Bytes& data) { return des3(key24, data, false); }

// The caller supplies the iv and must keep it for decryption, as the result holds only ciphertext
// and tag. One key must never see the same iv twice, or GCM loses its protection.
std::optional<Bytes> aes256GcmEncrypt(const Bytes& key32, const Bytes& iv12, const Bytes& plain) {
    if (key32.size() != 32 || iv12.size() != 12 || !fitsInt(plain.size())) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key32.data(), iv12.data()) != 1) {
        return std::nullopt;
    }
    Bytes out(plain.size() + kGcmTagSize);
    int len = 0;
    // Empty input skips the update, and the result is then the 16-byte tag alone.
    if (!plain.empty() &&
        EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1) {
        return std::nullopt;
    }
    int finalLen = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &finalLen) != 1) return std::nullopt;
    const std::size_t cipherSize = static_cast<std::size_t>(len + finalLen);
    // The tag exists only after the final call, so this step cannot move up.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize),
                            out.data() + cipherSize) != 1) {
        return std::nullopt;
    }
    out.resize(cipherSize + kGcmTagSize);
    return out;
}

std::optional<Bytes> aes256GcmDecrypt(const Bytes& key32, const Bytes& iv12, const Bytes& cipherAndTag) {
    // Input shorter than a tag is refused first, or the subtraction below would wrap around.
    if (key32.size() != 32 || iv12.size() != 12 || cipherAndTag.size() < kGcmTagSize ||
        !fitsInt(cipherAndTag.size())) {
        return std::nullopt;
    }
    const std::size_t cipherSize = cipherAndTag.size() - kGcmTagSize;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key32.data(), iv12.data()) != 1) {
        return std::nullopt;
    }
    Bytes out(cipherSize + kGcmTagSize);
    int len = 0;
    if (cipherSize > 0 && EVP_DecryptUpdate(ctx.get(), out.data(), &len, cipherAndTag.data(),
                                            static_cast<int>(cipherSize)) != 1) {
        return std::nullopt;
    }
    // The control call takes a non-const pointer, so the tag is copied out of the const input.
    Bytes tag(cipherAndTag.end() - kGcmTagSize, cipherAndTag.end());
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag.data()) != 1) {
        return std::nullopt;
    }
    int finalLen = 0;
    // This call compares the tag, which must be set before it. The bytes decrypted so far are
    // unverified, so out is returned only once this succeeds.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &finalLen) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(len + finalLen));
    return out;
}

std::string base64Encode(std::string_view data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // The casts to uint8_t stop a signed char of 0x80 or more from spreading sign bits over
        // its neighbours.
        const uint32_t v = (static_cast<uint8_t>(data[i]) << 16) | (static_cast<uint8_t>(data[i + 1]) << 8) |
                           static_cast<uint8_t>(data[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // Left-over bytes sit at the top of the 24 bits with zeros below. A single "M" (0x4D)
        // gives the values 19 and 16, hence "TQ==".
        uint32_t v = static_cast<uint8_t>(data[i]) << 16;
        if (rest == 2) v |= static_cast<uint8_t>(data[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string base64Encode(const Bytes& data) {
    return base64Encode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Rebuilds 24 bits from each group of four characters. Empty text succeeds with no bytes, which
// differs from the empty optional of a failure.
std::optional<Bytes> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only in the last group's last two places, and nothing after it.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                // Padding still shifts in six zero bits, so the bytes keep their places: "TQ=="
                // gives 0x4D0000, and with two pads only 0x4D is written.
                v <<= 6;
                continue;
            }
            // Refuses a character after padding within the group, as in "TQ=A".
            if (pad > 0) return std::nullopt;
            const int d = base64Value(c);
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// A request for 0 bytes also gives an empty vector, so only for a non-zero n does empty mean
// failure. Callers must check the size before using the bytes.
Bytes randomBytes(std::size_t n) {
    Bytes out(n);
    if (n == 0) return out;
    if (!fitsInt(n) || RAND_bytes(out.data(), static_cast<int>(n)) != 1) return {};
    return out;
}

}  // namespace qf::platform::crypto
