/*
 * Checks that PlistFile::read() turns sound property lists into a tree of PlistValue and gives no
 * value for the hostile or broken ones. Text goes into the sandbox through write(), is read back
 * under a size cap, and is judged by the resulting tree and by the reports Runtime has gathered.
 * Those reports tell two failures apart: a file turned down as dangerous leaves one that says
 * "refused", while a malformed or absent one leaves none. They outlive a single read, so each case
 * clears them first.
 */
#include "platform/runtime/PlistFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

constexpr std::uintmax_t kCap = 256 * 1024;
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The bytes of text a value keeps, keys included.
size_t bytesKept(const PlistValue& value) {
  size_t kept = value.text.size() + value.element.size();
  for (const auto& [key, entry] : value.entries) kept += key.size() + bytesKept(entry);
  for (const auto& item : value.items) kept += bytesKept(item);
  return kept;
}

size_t refusals() {
  size_t count = 0;
  // Each report adds 0 or 1, however often the word occurs in it.
  for (const auto& report : Runtime::reports()) count += report.message.find("refused") != std::string::npos;
  return count;
}

class PlistFileTest : public testing::RuntimeFixture {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& text) {
    auto path = sandboxRoot() / name;
    // Binary mode keeps the size on disk equal to text.size(). The temporary stream closes at the
    // end of the statement, so the file is complete before it is read, and a reused name is
    // overwritten.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(PlistFileTest, DictionariesArraysAndTextsReadInFileOrder) {
  auto value = PlistFile::read(
      write("good.plist", kHead + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://127.0.0.1:1/PropertyList-1.0.dtd\"><plist version=\"1.0\"><dict>"
                                  "<key>a</key><string>x &amp; <![CDATA[<y>]]></string><!-- note -->"
                                  "<key>n</key><integer>7</integer><key>list</key><array><string>1</string>"
                                  "<dict/></array><key>a</key><string>later</string></dict></plist>"),
      kCap);
  ASSERT_TRUE(value);
  ASSERT_EQ(value->kind, PlistValue::Kind::kDict);
  // Four, not three: both entries for "a" stay in the list, and only find() settles on the later
  // one.
  ASSERT_EQ(value->entries.size(), 4u);
  // The escaped ampersand and the CDATA section join into one text, and the comment after it
  // leaves no entry.
  EXPECT_EQ(value->entries[0].value.text, "x & <y>");
  EXPECT_EQ(value->find("a")->text, "later") << "the last of equal keys";
  EXPECT_FALSE(value->find("n")->isString());
  EXPECT_EQ(value->find("n")->text, "7");
  ASSERT_EQ(value->find("list")->items.size(), 2u);
  EXPECT_EQ(value->find("list")->items[1].kind, PlistValue::Kind::kDict);
  EXPECT_EQ(refusals(), 0u);
}

TEST_F(PlistFileTest, HostileFilesAreRefusedWithinTheirSize) {
  const std::string fixture = std::string(QORFINITY_SOURCE_DIR) + "/tests/fixtures/plist/nested-entities.plist";
  std::string nested;
  {
    std::ifstream in(fixture, std::ios::binary);
    nested.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A missing fixture would read as empty text, so stop here instead of testing the wrong input.
  ASSERT_FALSE(nested.empty()) << fixture;
  std::string manyEntries = kHead + "<plist><dict>";
  // The margin of 64 leaves room for the last entry and the closing tags. At most 262079 bytes
  // enter the final round, which adds 34 for a four-digit key, and the tags add 15: 262128, just
  // under the cap of 262144.
  for (size_t i = 0; manyEntries.size() < kCap - 64; ++i) {
    manyEntries += "<key>k" + std::to_string(i) + "</key><string>v</string>";
  }
  manyEntries += "</dict></plist>";
  struct Case {
    const char* name;
    std::string text;
    bool read;
    // Expected number of "refused" reports: 1 where the file declares an entity, used or not, or
    // exceeds the cap; 0 where it reads well or simply fails to parse as a property list.
    size_t warnings;
  } cases[] = {
      {"nested entities (a gigabyte expanded)", nested, false, 1},
      {"one plain entity", kHead + "<!DOCTYPE plist [<!ENTITY n \"x\">]><plist><dict><key>a</key><string>&n;</string>"
                                   "</dict></plist>", false, 1},
      {"an entity declared but never used", kHead + "<!DOCTYPE plist [<!ENTITY n \"x\">]><plist><dict/></plist>",
       false, 1},
      {"a parameter entity", kHead + "<!DOCTYPE plist [<!ENTITY % p \"x\">]><plist><dict/></plist>", false, 1},
      {"an outside entity", kHead + "<!DOCTYPE plist [<!ENTITY n SYSTEM \"file:///etc/hostname\">]><plist><dict>"
                                    "<key>a</key><string>&n;</string></dict></plist>", false, 1},
      {"a reference to an undeclared entity", kHead + "<!DOCTYPE plist SYSTEM \"http://127.0.0.1:1/p.dtd\"><plist>"
                                                      "<dict><key>a</key><string>&n;</string></dict></plist>",
       false, 0},
      {"over the size cap", kHead + "<plist><string>" + std::string(kCap, 'x') + "</string></plist>", false, 1},
      {"nested past the parser's depth", kHead + "<plist>" + std::string(20000, '<') + "</plist>", false, 0},
      {"deep arrays", kHead + "<plist>" + [] {
         // Every array is closed and the 5000 pairs take 75000 bytes, well below the cap, so only
         // the depth can make this fail.
         std::string deep;
         for (int i = 0; i < 5000; ++i) deep += "<array>";
         for (int i = 0; i < 5000; ++i) deep += "</array>";
         return deep;
       }() + "</plist>", false, 0},
      {"a key without its value", kHead + "<plist><dict><key>a</key></dict></plist>", false, 0},
      {"an element inside a text", kHead + "<plist><dict><key>a</key><string>x<b/></string></dict></plist>",
       false, 0},
      {"not a property list", kHead + "<html><dict/></html>", false, 0},
      {"many small entries up to the cap", manyEntries, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a refusal from the case before would be counted again.
    Runtime::clearReports();
    const auto path = write("case.plist", c.text);
    const auto value = PlistFile::read(path, kCap);
    EXPECT_EQ(value.has_value(), c.read);
    if (value) {
      // Reading can only shrink text, as when the five bytes of an escaped ampersand become one; a
      // larger total would mean something was expanded.
      EXPECT_LE(bytesKept(*value), c.text.size()) << "nothing grows past the file";
    }
    EXPECT_EQ(refusals(), c.warnings);
  }
  EXPECT_FALSE(PlistFile::read(sandboxRoot() / "missing.plist", kCap));
  EXPECT_FALSE(PlistFile::read(sandboxRoot(), kCap)) << "a folder";
  // The last case clears the reports and expects no refusal, so this zero speaks for the two reads
  // just above.
  EXPECT_EQ(refusals(), 0u) << "a missing file is not refused, only absent";
}

}  // namespace
}  // namespace qf::platform
