/*
 * Exercises the store that reads page help from a property list in the main bundle, and the pages
 * that show it. Most tests point the bundle at a directory of their own, write a help file there
 * and load it. A failed load gives an empty result that is not kept, so the next page tries the
 * file again; a good result is kept for the rest of the run. The order of steps in a test
 * therefore matters: bad files have to come before the first good one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/Bundle.h"
#include "shell/pages/HelpInfoStore.h"
#include "tests/shell/pages/PagesFixture.h"

namespace qf::shell::testing {
namespace {

class HelpInfoStoreTest : public PagesFixture {
 protected:
  // A bundle of the test whose help file holds `text`.
  void bundleWithHelpFile(const std::string& text) {
    root_ = sandboxRoot() / "bundle";
    std::filesystem::create_directories(root_ / "Attachments");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the store reads it.
    std::ofstream(root_ / "Attachments" / "helpContent.plist", std::ios::binary) << text;
    platform::Bundle::main().setRoot(root_);
  }
  std::filesystem::path root_;
};

// The document type goes between the XML declaration and the root element, where XML requires it.
// The body is inserted as it is, so callers do their own escaping.
std::string plist(const std::string& body, const std::string& doctype = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<plist version=\"1.0\">" + body + "</plist>";
}

// Ten levels of ten references each: 10^10 copies of "lol" when substituted.
std::string laughs() {
  // Each entity refers ten times to the one before it: lol1 is ten times lol0, lol2 ten times
  // lol1, and so on. The text is small, but &lol5; alone would expand to 100,000 copies.
  std::string decl = "<!DOCTYPE plist [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    decl += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) decl += "&lol" + std::to_string(i - 1) + ";";
    decl += "\">";
  }
  return decl + "]>";
}

TEST_F(HelpInfoStoreTest, TheBundledHelpFileListsPagesWithTitledItems) {
  auto dic = HelpInfoStore::shared().loadHelpInfoDic();
  ASSERT_TRUE(dic);
  ASSERT_TRUE(dic->count("ZQRExperienceViewController"));
  const auto& items = dic->at("ZQRExperienceViewController");
  // Stops the test before items[1] is read from a shorter list.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[1].title.empty());
  EXPECT_FALSE(items[1].content.empty());
  // Stored for the run: the same dictionary without reading again.
  EXPECT_EQ(HelpInfoStore::shared().helpInfoDic(), dic);
}

TEST_F(HelpInfoStoreTest, DamagedHelpFilesGiveNoHelpAndAreReadAgainLater) {
  const std::string good = plist(
      "<dict><key>ZQRCardVc</key><array><dict><key>title</key><string>T</string>"
      "<key>content</key><string>C &amp; D</string></dict></array></dict>");
  struct Case {
    const char* name;
    std::string text;
  };
  // Each entry breaks one rule of the format, from XML syntax down to the type of a single value.
  // The truncated file loses its last 20 characters, which cuts into the closing array tag. In the
  // last entry the filler alone takes up kMaxFileBytes, so the markup around it pushes the file
  // over the limit.
  const Case bad[] = {
      {"not XML", "garbage <<"},
      {"truncated", good.substr(0, good.size() - 20)},
      {"root not a dictionary", plist("<array/>")},
      {"entry not an array", plist("<dict><key>ZQRCardVc</key><string>x</string></dict>")},
      {"item not a dictionary", plist("<dict><key>ZQRCardVc</key><array><string>x</string></array></dict>")},
      {"key without value", plist("<dict><key>ZQRCardVc</key></dict>")},
      {"item value not text", plist("<dict><key>ZQRCardVc</key><array><dict><key>title</key><integer>1</integer>"
                                    "</dict></array></dict>")},
      {"other root", "<?xml version=\"1.0\"?><html/>"},
      {"entity in a text", plist("<dict><key>ZQRCardVc</key><array><dict><key>title</key><string>&lol9;</string>"
                                 "</dict></array></dict>",
                                 laughs())},
      {"entity in a key", plist("<dict><key>&lol9;</key><array/></dict>", laughs())},
      {"entity in an item key", plist("<dict><key>ZQRCardVc</key><array><dict><key>&lol5;</key><string>x</string>"
                                      "</dict></array></dict>",
                                      laughs())},
      {"larger than the limit", plist("<!--" + std::string(HelpInfoStore::kMaxFileBytes, 'x') + "-->")},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    bundleWithHelpFile(c.text);
    EXPECT_FALSE(HelpInfoStore::shared().loadHelpInfoDic());
    // Asks again through the keeping accessor: a failure must not be stored as an empty
    // dictionary, or the following rows would never be read.
    EXPECT_FALSE(HelpInfoStore::shared().helpInfoDic());
    auto page = std::make_shared<CardPage>();
    showStack({page});
    // With no help to show, the page gets no button in its navigation bar.
    EXPECT_TRUE(page->navigationItem().rightBarButtonItems.empty());
  }
  // Mended, it is read on the next page; the usual document type line is fine.
  bundleWithHelpFile(plist(
      "<dict><key>ZQRCardVc</key><array><dict><key>title</key><string>T</string>"
      "<key>content</key><string><![CDATA[C ]]>&amp;<!-- note --> D</string></dict></array></dict>",
      "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.invalid/PropertyList-1.0.dtd\">\n"));
  auto page = std::make_shared<CardPage>();
  showStack({page});
  ASSERT_TRUE(page->helpDicArray());
  // The value is assembled from pieces: "C " from the CDATA section, "&" from the entity and " D"
  // after the comment, which adds nothing.
  EXPECT_EQ(page->helpDicArray()->front(), (HelpItem{"T", "C & D"}));
  // Once stored, the file is not read again.
  bundleWithHelpFile("garbage");
  auto later = std::make_shared<CardPage>();
  showStack({later});
  EXPECT_TRUE(later->helpDicArray());
}

TEST_F(HelpInfoStoreTest, AMissingHelpFileOrADirectoryInItsPlaceGivesNoHelp) {
  root_ = sandboxRoot() / "empty-bundle";
  // Creates a directory under the file's name, so the path exists but cannot be read as a file.
  // Removing Attachments afterwards covers the case where the path is missing.
  std::filesystem::create_directories(root_ / "Attachments" / "helpContent.plist");
  platform::Bundle::main().setRoot(root_);
  EXPECT_FALSE(HelpInfoStore::shared().loadHelpInfoDic());
  std::filesystem::remove_all(root_ / "Attachments");
  EXPECT_FALSE(HelpInfoStore::shared().loadHelpInfoDic());
}

}  // namespace
}  // namespace qf::shell::testing
