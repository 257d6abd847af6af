/*
 * Checks the MD5, SHA-1 and SHA-512 text helpers against known hex digests and against each other.
 * Two families are covered, and they part on empty input: the network ones give no value, the
 * foundation ones give the digest of nothing.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/NSStringMD5.h"
#include "network/NSStringCommon.h"

namespace qf::network {
namespace {

using namespace std::string_literals;

TEST(TextDigests, PublishedVectors) {
  EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(sha512("abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d44"
            "23643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(sha512("92v1"),
            "1dd5f665e54b6ce5ab3681b9ce9857e6e61dd8408cfed6922f0ae3036796d7a625d7b3b28dc984d96e902d61d48bf01f9ef4"
            "349e75faf3afc53a8aa70c116274");
  EXPECT_EQ(foundation::md532BitUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(foundation::md532BitLower("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(TextDigests, EmptyNulAndNonAscii) {
  EXPECT_EQ(md5(""), std::nullopt);
  EXPECT_EQ(sha1(""), std::nullopt);
  EXPECT_EQ(sha512(""), std::nullopt);
  EXPECT_EQ(foundation::md532BitUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(foundation::md532BitLower(""), "d41d8cd98f00b204e9800998ecf8427e");

  // The text ends at its first NUL, so "def" plays no part in the digest.
  EXPECT_EQ(sha512("abc\0def"s), sha512("abc"));
  EXPECT_EQ(foundation::md532BitUpper("abc\0def"s), foundation::md532BitUpper("abc"));
  // With the NUL in front nothing is left, which counts as empty.
  EXPECT_EQ(md5("\0abc"s), std::nullopt);

  // "中" is E4 B8 AD in UTF-8.
  EXPECT_EQ(md5("中"), md5("\xE4\xB8\xAD"));
  EXPECT_EQ(md5("中"), "aed1dfbc31703955e64806b799b67645");

  for (const char* text : {"abc", "中文", "123456"}) {
    std::string upper = *md5(text);
    // toupper is undefined for negative char values, hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(foundation::md532BitUpper(text), upper) << text;
  }
}

}  // namespace
}  // namespace qf::network
