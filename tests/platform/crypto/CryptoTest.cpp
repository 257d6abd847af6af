/*
 * Checks digests, Base64, Triple-DES and AES-GCM against known answers, then feeds the decoders
 * and ciphers input they must refuse. Vectors are written as hex or text and turned into bytes by
 * two small helpers. Refusal is expected as an empty optional, so comparing a result directly with
 * bytes passes only if the call succeeded and the bytes agree. Encryption is compared with fixed
 * output as well as decrypted again, because a round trip alone would miss an error made the same
 * way in both directions.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::platform::crypto {
namespace {

Bytes fromHex(std::string_view hex) {
    Bytes out;
    // Testing i + 1 avoids the unsigned underflow that size() - 1 would give on an empty string. A
    // lone last digit is dropped, so "abc" yields the single byte 0xab; text that is not hex makes
    // std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct DigestCase {
    const char* name;
    std::string (*fn)(std::string_view);
    const char* input;
    const char* expected;
};

// A function pointer cannot carry a default argument, so md5Hex needs these one-argument wrappers
// to fit the table's fn field.
std::string md5Lower(std::string_view t) { return md5Hex(t); }
std::string md5Upper(std::string_view t) { return md5Hex(t, true); }

// FIPS 180 / RFC 1321 published vectors.
const DigestCase kDigests[] = {
    {"md5 empty", md5Lower, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"md5 abc", md5Lower, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"md5 abc upper", md5Upper, "abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"md5 alphabet", md5Lower, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"sha1 empty", sha1Hex, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"sha1 abc", sha1Hex, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"sha1 two blocks", sha1Hex, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"sha512 empty", sha512Hex, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"sha512 abc", sha512Hex, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"sha512 two blocks", sha512Hex,
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
};

TEST(CryptoTest, DigestsMatchPublishedVectors) {
    for (const auto& c : kDigests) {
        EXPECT_EQ(c.fn(c.input), c.expected) << c.name;
    }
    // The byte and text overloads must hash the same input alike.
    EXPECT_EQ(sha512(bytesOf("abc")), sha512(std::string_view("abc")));
    EXPECT_EQ(md5(bytesOf("abc")).size(), 16u);
    EXPECT_EQ(sha1(bytesOf("abc")).size(), 20u);
}

TEST(CryptoTest, Base64MatchesRfc4648AndRoundTripsBinary) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(std::string_view(plain)), encoded) << plain;
        EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
    }
    // All 256 byte values pass through, including zero and those above 127. As 256 is 3 * 85 + 1,
    // the text also ends in a padded group.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

TEST(CryptoTest, Base64RejectsMalformedText) {
    // In order: a short last group, a letter after the padding, three padding signs, leading
    // padding, a line break, a space, text continuing after padding, the URL-safe alphabet and a
    // byte outside ASCII. Whitespace is refused, not skipped.
    const char* bad[] = {"Zg=", "Zg=a", "Z===", "=Zg=", "Zm9v\n", "Zm9v YmFy", "Zg==Zg==", "Zm-v", "Zm9\xff"};
    for (const char* text : bad) {
        EXPECT_FALSE(base64Decode(text).has_value()) << text;
    }
}

// Triple-DES example of NIST SP 800-67 (three independent keys), followed
// by the full PKCS7 padding block that a 24-byte plaintext gets.
TEST(CryptoTest, TripleDesEcbMatchesNistExampleWithPkcs7) {
    const Bytes key = fromHex("0123456789abcdef23456789abcdef01456789abcdef0123");
    // The odd spelling belongs to the published vector; correcting it would change the ciphertext.
    const Bytes plain = bytesOf("The qufck brown fox jump");
    const auto cipher = des3EcbEncrypt(key, plain);
    ASSERT_TRUE(cipher.has_value());
    // PKCS7 pads even a full last block, so 24 bytes grow by 8 to 32.
    ASSERT_EQ(cipher->size(), 32u);
    // Only the first 24 bytes come from the published example; the last block is the encrypted
    // padding, which the decryption below covers.
    EXPECT_EQ(toHex(Bytes(cipher->begin(), cipher->begin() + 24)),
              "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900");
    EXPECT_EQ(des3EcbDecrypt(key, *cipher), plain);

    const auto shortText = des3EcbEncrypt(key, bytesOf("abc"));
    ASSERT_TRUE(shortText.has_value());
    // Three bytes of text take five of padding to fill one block of 8.
    EXPECT_EQ(shortText->size(), 8u);
    EXPECT_EQ(des3EcbDecrypt(key, *shortText), bytesOf("abc"));
}

TEST(CryptoTest, TripleDesRefusesBadKeysAndCiphertexts) {
    const Bytes key = fromHex("0123456789abcdef23456789abcdef01456789abcdef0123");
    // A 16-byte key is refused, not expanded to 24 bytes as two-key Triple-DES would do.
    EXPECT_FALSE(des3EcbEncrypt(Bytes(16, 1), bytesOf("x")).has_value());
    // The ciphertext is one whole block here, so its length cannot be the reason for the refusal.
    EXPECT_FALSE(des3EcbDecrypt(Bytes(25, 1), Bytes(8, 0)).has_value());
    // Padding makes even an empty plaintext one block long, so an empty ciphertext cannot be
    // genuine.
    EXPECT_FALSE(des3EcbDecrypt(key, Bytes{}).has_value());
    EXPECT_FALSE(des3EcbDecrypt(key, Bytes(7, 0)).has_value());
    // The first 24 bytes of the vector decrypt to plain text whose last
    // block is not valid padding.
    EXPECT_FALSE(des3EcbDecrypt(key, fromHex("a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900")).has_value());
}

// Every field but the name is hex. The last one holds the ciphertext followed by its 16-byte tag,
// the layout in which the functions return and accept it.
struct GcmCase {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipherAndTag;
};

// The published AES-GCM test cases 13, 14 and 15 (256-bit keys, no AAD).
const GcmCase kGcm[] = {
    {"empty", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"one zero block", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
    {"four blocks", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
     "b094dac5d93471bdec1a502270e3cc6c"},
};

TEST(CryptoTest, AesGcmMatchesPublishedVectors) {
    for (const auto& c : kGcm) {
        const auto sealed = aes256GcmEncrypt(fromHex(c.key), fromHex(c.iv), fromHex(c.plain));
        ASSERT_TRUE(sealed.has_value()) << c.name;
        // For the empty plaintext the output is the tag alone, 16 bytes.
        EXPECT_EQ(toHex(*sealed), c.cipherAndTag) << c.name;
        EXPECT_EQ(aes256GcmDecrypt(fromHex(c.key), fromHex(c.iv), *sealed), fromHex(c.plain)) << c.name;
    }
}

TEST(CryptoTest, AesGcmRejectsAnyTamperingAndBadSizes) {
    const Bytes key = fromHex(kGcm[2].key);
    const Bytes iv = fromHex(kGcm[2].iv);
    const Bytes sealed = fromHex(kGcm[2].cipherAndTag);
    // The sealed text is 64 bytes of ciphertext and 16 of tag, so bytes 0 and 40 damage the
    // ciphertext and byte 79 the tag.
    for (std::size_t i : {std::size_t{0}, sealed.size() / 2, sealed.size() - 1}) {
        Bytes changed = sealed;
        changed[i] ^= 0x01;
        EXPECT_FALSE(aes256GcmDecrypt(key, iv, changed).has_value()) << "byte " << i;
    }
    Bytes otherIv = iv;
    otherIv[0] ^= 0x80;
    EXPECT_FALSE(aes256GcmDecrypt(key, otherIv, sealed).has_value());
    EXPECT_FALSE(aes256GcmDecrypt(key, iv, Bytes(sealed.begin(), sealed.end() - 1)).has_value());
    // Shorter than a tag, so there is nothing that could be split into ciphertext and tag.
    EXPECT_FALSE(aes256GcmDecrypt(key, iv, Bytes(15, 0)).has_value());
    // The key must have 32 bytes and, in the next check, the IV 12; the plaintext is arbitrary.
    EXPECT_FALSE(aes256GcmEncrypt(Bytes(16, 0), iv, sealed).has_value());
    EXPECT_FALSE(aes256GcmEncrypt(key, Bytes(16, 0), sealed).has_value());
}

TEST(CryptoTest, RandomBytesHaveTheAskedSizeAndDiffer) {
    EXPECT_TRUE(randomBytes(0).empty());
    const Bytes a = randomBytes(32);
    const Bytes b = randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two random draws of 32 bytes coincide with a chance of 1 in 2^256, so this does not fail by
    // accident.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace qf::platform::crypto
