/*
 * Checks Bundle on a small tree of JSON tables, images and an attachment written under the sandbox
 * before each test. Lookups take a key, a path or an image name and fall back or refuse without
 * throwing, while unusable tables leave a report that the tests look for. One test sets the
 * fixture's tree aside and asks the shared main bundle for what the app needs.
 */
#include "platform/runtime/Bundle.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

// A small bundle of its own, so the cases do not depend on the app's.
class BundleTest : public testing::RuntimeFixture {
 protected:
  // The tables differ on purpose: "ok" has another text in each language, while "only_zh" and
  // "only_base" stand in one table each, so an answer tells which table gave it.
  void SetUp() override {
    RuntimeFixture::SetUp();
    root_ = sandboxRoot() / "bundle";
    write("Info.json", R"({"CFBundleShortVersionString":"2.3.1","CFBundleVersion":"231",
        "CFBundleIdentifier":"com.example.app","CFBundleDevelopmentRegion":"zh-Hans",
        "CFBundleURLTypes":[{"CFBundleURLSchemes":["first","ignored"]},{"CFBundleURLName":"no schemes"},
                            {"CFBundleURLSchemes":["second"]}]})");
    write("zh-Hans.lproj/Localizable.json", R"({"ok":"确定","only_zh":"中文"})");
    write("en.lproj/Localizable.json", R"({"ok":"OK"})");
    write("Base.lproj/Localizable.json", R"({"ok":"base","only_base":"base text"})");
    write("zh-Hans.lproj/Errors.json", R"({"1014":"请重新登录"})");
    write("zh-Hans.lproj/Broken.json", "{ nope");
    write("Attachments/qu.der", "cert");
    write("Images/tabbar_home_normal@2x.png", "png");
    write("Images/banner.jpg", "jpg");
    bundle_.setRoot(root_);
  }

  // Creates the folders on the way and overwrites a file already there. Tests may call it after
  // setRoot to add tables.
  void write(const std::string& relative, const std::string& content) {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }

  std::filesystem::path root_;
  Bundle bundle_;
};

TEST_F(BundleTest, InformationDictionary) {
  EXPECT_EQ(bundle_.shortVersion(), "2.3.1");
  EXPECT_EQ(bundle_.buildVersion(), "231");
  EXPECT_EQ(bundle_.bundleIdentifier(), "com.example.app");
  // The first scheme of each URL type, in order: "ignored" is second in its entry, and the entry
  // without schemes adds nothing.
  EXPECT_EQ(bundle_.urlSchemes(), (std::vector<std::string>{"first", "second"}));
  // An unknown key reads as JSON null.
  EXPECT_TRUE(bundle_.infoValue("missing").is_null());
}

// The search goes from the language asked for to the development region, then Base, then the key
// itself. For "only_zh" in "en" the English table lacks the key and zh-Hans answers; for
// "only_base" in "fr" there is no French table, zh-Hans lacks the key too, and Base answers.
TEST_F(BundleTest, LocalizedStringsFallBackToTheKey) {
  struct Case {
    const char* key;
    const char* table;
    const char* language;
    const char* expected;
  };
  for (const auto& c : {
           Case{"ok", "", "", "确定"},              // development region
           Case{"ok", "Localizable", "en", "OK"},  // asked language
           Case{"only_zh", "Localizable", "en", "中文"},
           Case{"only_base", "Localizable", "fr", "base text"},
           Case{"nowhere", "Localizable", "en", "nowhere"},
           Case{"1014", "Errors", "", "请重新登录"},
           Case{"ok", "Broken", "", "ok"},          // unreadable table
           Case{"ok", "../Info", "", "ok"},         // outside the bundle
           Case{"ok", "Localizable", "../..", "确定"},
       }) {
    EXPECT_EQ(bundle_.localizedString(c.key, c.table, c.language), c.expected)
        << c.key << " in " << c.table << "/" << c.language;
  }
  EXPECT_TRUE(hasReport("Broken.json"));
}

TEST_F(BundleTest, OverDeepTablesAreRefusedWithOneReportEach) {
  // All past the limit of 512. The enclosing object is a level as well, so 600 arrays make 601
  // levels.
  for (const size_t depth : {600u, 10000u, 30000u}) {
    const std::string table = "Deep" + std::to_string(depth);
    // The key "ok" comes before the deep part and has a plain value. Getting the key back instead
    // of "deep" shows that the whole table is refused, not read up to the point where it goes too
    // deep.
    write("zh-Hans.lproj/" + table + ".json",
          R"({"ok":"deep","x":)" + std::string(depth, '[') + std::string(depth, ']') + "}");
    // Drops the reports of earlier rounds, so the count below belongs to this table alone.
    Runtime::clearReports();
    EXPECT_EQ(bundle_.localizedString("ok", table, ""), "ok") << depth;
    size_t refusals = 0;
    for (const auto& report : Runtime::reports()) {
      // Adds 1 for a matching report and 0 for another; the sum must be exactly 1, as silence and
      // a repeated report are both failures.
      refusals += report.message.find(table + ".json is nested deeper than 512 levels; ignored") != std::string::npos;
    }
    EXPECT_EQ(refusals, 1u) << depth;
  }
  EXPECT_EQ(bundle_.localizedString("ok", "Localizable", "en"), "OK") << "the sound tables still read";
}

TEST_F(BundleTest, ResourcesAndImagesStayInsideTheBundle) {
  EXPECT_EQ(bundle_.resourcePath("Attachments/qu.der"), root_ / "Attachments/qu.der");
  // The type is joined to the name with a dot.
  EXPECT_EQ(bundle_.resourcePath("Attachments/qu", "der"), root_ / "Attachments/qu.der");
  EXPECT_FALSE(bundle_.resourcePath("Attachments/none.der"));
  // This path leads back to a file that exists in the bundle and is refused even so: the ".."
  // decides, not where the path ends. The absolute path below is refused though it too names a
  // file inside.
  EXPECT_FALSE(bundle_.resourcePath("../bundle/Info.json"));
  EXPECT_FALSE(bundle_.resourcePath((root_ / "Info.json").string()));
  EXPECT_FALSE(bundle_.resourcePath("Attachments"));  // a folder is no resource

  // A bare name finds the file stored with "@2x.png", and "banner" finds a .jpg; a name with its
  // extension is accepted as well.
  EXPECT_TRUE(bundle_.imageExists("tabbar_home_normal"));
  EXPECT_TRUE(bundle_.imageExists("banner"));
  EXPECT_TRUE(bundle_.imageExists("banner.jpg"));
  EXPECT_FALSE(bundle_.imageExists("tabbar_home_focus"));
  EXPECT_FALSE(bundle_.imageExists("../Info.json"));
  EXPECT_FALSE(bundle_.imageExists(""));
}

// The root points at a folder that was never made. Getters must still return empty values, with a
// report to say why.
TEST_F(BundleTest, MissingInformationDictionaryIsReportedAndEmpty) {
  Bundle empty;
  empty.setRoot(sandboxRoot() / "nothing");
  EXPECT_EQ(empty.shortVersion(), "");
  EXPECT_TRUE(empty.urlSchemes().empty());
  EXPECT_TRUE(hasReport("no information dictionary"));
}

// Works on Bundle::main(), not on bundle_, so it depends on the app's real resources: renaming one
// of these images or the URL scheme breaks it.
TEST_F(BundleTest, TheAppsOwnBundleIsComplete) {
  const auto& app = Bundle::main();
  EXPECT_FALSE(app.shortVersion().empty());
  EXPECT_FALSE(app.buildVersion().empty());
  EXPECT_EQ(app.urlSchemes().front(), "qorfinity");
  for (const char* image : {"tabbar_home_normal", "tabbar_home_focus", "tabbar_wealth_normal", "tabbar_wealth_focus",
                            "tabbar_finder_normal", "tabbar_finder_focus", "tabbar_mine_normal", "tabbar_mine_focus",
                            "popup_close_normal"}) {
    EXPECT_TRUE(app.imageExists(image)) << image;
  }
}

}  // namespace
}  // namespace qf::platform
