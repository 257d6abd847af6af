#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "network/ZQR3Des.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::network {
namespace {

namespace fs = std::filesystem;
using Bytes = ZQR3Des::Bytes;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

class ResponseCacheTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    saved_ = platform::AppSettings::shared();
  }
  void TearDown() override {
    platform::AppSettings::setShared(saved_);
    RuntimeFixture::TearDown();
  }
  static void useKey(std::array<std::string, 3> parts) {
    auto settings = platform::AppSettings::shared();
    settings.secrets.responseCacheKeyParts = std::move(parts);
    platform::AppSettings::setShared(settings);
  }
  static fs::path dir() { return platform::Sandbox::shared().caches() / "DataCache"; }
  static Bytes fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  platform::AppSettings saved_;
};

TEST(ZQR3DesTest, SizesAndKnownAnswers) {
  const Bytes k1 = bytes("12345678"), k2 = bytes("87654321"), k3 = bytes("11223344");
  struct Case {
    std::string plain;
    std::string hex;
  } cases[] = {
      {"abcdefgh", "e6b819fe5476fc2c3ed32506f289e0ab"},  // a whole block gains a padding block
      {"abcdefg", "180ab6e38745b261"},
  };
  for (const auto& c : cases) {
    auto out = ZQR3Des::encryptWithDataKey(bytes(c.plain), k1, k2, k3);
    ASSERT_TRUE(out) << c.plain;
    EXPECT_EQ(platform::crypto::toHex(*out), c.hex) << c.plain;
    auto back = ZQR3Des::decryptWithDataKey(*out, k1, k2, k3);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes(c.plain));
  }
}

TEST(ZQR3DesTest, RefusesMissingInputsAndBadCiphertext) {
  const Bytes k = bytes("12345678");
  EXPECT_FALSE(ZQR3Des::encryptWithDataKey({}, k, k, k));
  EXPECT_FALSE(ZQR3Des::encryptWithDataKey(bytes("x"), k, {}, k));
  EXPECT_FALSE(ZQR3Des::encryptWithDataKey(bytes("x"), bytes("1"), bytes("2"), bytes("3")));  // short key
  EXPECT_FALSE(ZQR3Des::decryptWithDataKey(bytes("1234567"), k, k, k));                       // not a block multiple
}

TEST_F(ResponseCacheTest, SavesAndLoadsBackEqual) {
  nlohmann::json model = {{"assets", {{"total", "123.45"}}}, {"banners", {1, 2, 3}}, {"名称", "首页"}};
  ZQRCacheDataManager::saveData(model, "zqr_homemodel");
  auto loaded = ZQRCacheDataManager::loadData("zqr_homemodel");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, model);

  // The file is ciphertext: block-sized and without the plain text inside.
  auto raw = fileBytes(dir() / "zqr_homemodel");
  EXPECT_EQ(raw.size() % 8, 0u);
  EXPECT_EQ(std::string(raw.begin(), raw.end()).find("assets"), std::string::npos);
}

TEST_F(ResponseCacheTest, FilesAreReadableByTheOwnerOnly) {
  ZQRCacheDataManager::saveData({{"a", 1}}, "zqr_homemodel");
  writeBytes(dir() / "zqr_finderPageModel", bytes("x"));  // an entry of an earlier version, 0644
  fs::permissions(dir() / "zqr_finderPageModel", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read);
  ZQRCacheDataManager::saveData({{"b", 2}}, "zqr_finderPageModel");
  for (const char* name : {"zqr_homemodel", "zqr_finderPageModel"}) {
    EXPECT_EQ(fs::status(dir() / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 2u);  // no temporary file left beside them
}

TEST_F(ResponseCacheTest, AbsentNamesAndClearedCacheGiveNone) {
  EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_finderPageModel"));
  ZQRCacheDataManager::clearAll();  // no directory yet: nothing happens
  EXPECT_FALSE(fs::exists(dir()));

  ZQRCacheDataManager::saveData({{"a", 1}}, "zqr_homemodel");
  ZQRCacheDataManager::saveData(nlohmann::json::array({1}), "zqr_finderPageModel");
  ZQRCacheDataManager::clearAll();
  EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
  EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_finderPageModel"));
  EXPECT_TRUE(fs::is_empty(dir()));
}

// The cache stores under its own names only: those are what its clearing
// removes, so a file under any other would outlive a logout.
TEST_F(ResponseCacheTest, NamesNotTheCachesAndNonContainerValuesStoreNothing) {
  for (std::string name : {"", "a/b", "..", "../outside", "x..y", "notes.txt", "zqr_homemodel.tmp-0123abcd"}) {
    ZQRCacheDataManager::saveData({{"a", 1}}, name);
    EXPECT_FALSE(ZQRCacheDataManager::loadData(name)) << name;
    EXPECT_FALSE(fs::exists(dir() / name)) << name;
  }
  ZQRCacheDataManager::saveData(nlohmann::json("text"), ZQRCacheDataManager::kHomeModel);
  ZQRCacheDataManager::saveData(nlohmann::json(nullptr), ZQRCacheDataManager::kFinderPageModel);
  EXPECT_FALSE(fs::exists(dir() / "zqr_homemodel"));
  EXPECT_FALSE(fs::exists(dir() / "zqr_finderPageModel"));
  EXPECT_FALSE(fs::exists(platform::Sandbox::shared().caches() / "outside"));
}

// Clearing removes the cache's own files and what its cut-short writes left,
// and follows no link: a link at a cache's name goes, not what it points at;
// a cache folder that is a link (a cache moved to another disk) is cleared of
// the cache's files only, and stays, with a person's files beside them.
TEST_F(ResponseCacheTest, ClearingRemovesOnlyTheCachesOwnFilesAndFollowsNoLinkInside) {
  const fs::path theirs = sandboxRoot() / "theirs";
  struct Case {
    const char* name;
    bool folderIsALink;
    // Put in the cache folder: a name and what a link there points at
    // under `theirs` ("" for a file of the person's own at that name).
    std::vector<std::pair<std::string, std::string>> put;
  };
  const std::vector<Case> cases = {
      {"a link at a cache's name to a person's file", false, {{"zqr_homemodel", "notes.txt"}}},
      {"a link at a cache's name to a person's folder", false, {{"zqr_finderPageModel", "docs"}}},
      {"a person's file, folder and link beside the cache's files", false,
       {{"mine.txt", ""}, {"zqr_homemodel.old", ""}, {"album", "docs"}}},
      {"the cache folder a link to a person's folder", true, {}},
      {"the cache folder a link, with a person's file there", true, {{"mine.txt", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir());
    fs::remove_all(theirs);
    fs::create_directories(theirs / "docs");
    std::ofstream(theirs / "notes.txt") << "my notes\n";
    std::ofstream(theirs / "docs" / "report.txt") << "第一章\n";
    if (c.folderIsALink) fs::create_symlink(theirs, dir());
    ZQRCacheDataManager::saveData({{"a", 1}}, ZQRCacheDataManager::kHomeModel);
    ZQRCacheDataManager::saveData({{"b", 2}}, ZQRCacheDataManager::kFinderPageModel);
    std::ofstream(dir() / "zqr_homemodel.tmp-0123abcd") << "cut short";
    for (const auto& [name, target] : c.put) {
      fs::remove(dir() / name);
      if (target.empty()) {
        std::ofstream(dir() / name) << "mine\n";
      } else {
        fs::create_symlink(theirs / target, dir() / name);
      }
    }
    std::set<std::string> kept;
    for (const auto& [name, target] : c.put) {
      if (name != "zqr_homemodel" && name != "zqr_finderPageModel") kept.insert(name);
    }
    if (c.folderIsALink) kept.insert({"docs", "notes.txt"});

    ZQRCacheDataManager::clearAll();

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, kept);
    EXPECT_EQ(fs::symlink_status(dir()).type(), c.folderIsALink ? fs::file_type::symlink : fs::file_type::directory);
    std::ifstream notes(theirs / "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my notes\n");
    EXPECT_TRUE(fs::exists(theirs / "docs" / "report.txt"));
  }
}

TEST_F(ResponseCacheTest, DamagedFilesGiveNone) {
  const Bytes k1 = bytes("48207316"), k2 = bytes("95130742"), k3 = bytes("27684059");
  useKey({"48207316", "95130742", "27684059"});
  ZQRCacheDataManager::saveData({{"a", 1}}, "zqr_homemodel");
  const Bytes good = fileBytes(dir() / "zqr_homemodel");
  ASSERT_GE(good.size(), 16u);

  Bytes padding = good;
  padding.back() ^= 0x5a;  // the last block decrypts to bad padding
  Bytes truncated(good.begin(), good.end() - 3);
  auto notJson = *ZQR3Des::encryptWithDataKey(bytes("{not json"), k1, k2, k3);
  auto scalar = *ZQR3Des::encryptWithDataKey(bytes("42"), k1, k2, k3);
  // Deep enough to exhaust the stack when copied or printed.
  auto deep = *ZQR3Des::encryptWithDataKey(bytes(std::string(30000, '[') + std::string(30000, ']')), k1, k2, k3);
  for (const auto& damaged : {padding, truncated, notJson, scalar, deep, Bytes{}}) {
    writeBytes(dir() / "zqr_homemodel", damaged);
    EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
  }
}

TEST_F(ResponseCacheTest, KeyDecidesWhatLoads) {
  useKey({"11111111", "22222222", "33333333"});
  ZQRCacheDataManager::saveData({{"a", 1}}, "zqr_homemodel");
  useKey({"11111111", "22222222", "33333334"});
  EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
  useKey({"11111111", "22222222", "33333333"});
  EXPECT_TRUE(ZQRCacheDataManager::loadData("zqr_homemodel"));
}

TEST_F(ResponseCacheTest, UnusableKeyTurnsCacheOffWithoutShowingIt) {
  ZQRCacheDataManager::saveData({{"a", 1}}, "zqr_homemodel");
  for (std::array<std::string, 3> bad : {std::array<std::string, 3>{"1234567", "22222222", "33333333"},
                                         {"1234567a", "22222222", "33333333"},
                                         {"", "", ""}}) {
    useKey(bad);
    ZQRCacheDataManager::saveData({{"b", 2}}, "zqr_finderPageModel");
    EXPECT_FALSE(fs::exists(dir() / "zqr_finderPageModel"));
    EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
  }
  EXPECT_TRUE(hasReport("response cache off"));
  EXPECT_FALSE(hasReport("1234567a"));
}

TEST_F(ResponseCacheTest, UnusableKeyIsReportedOnceNotOnEveryUse) {
  auto offReports = [] {
    size_t n = 0;
    for (const auto& r : platform::Runtime::reports()) n += r.message.find("response cache off") != std::string::npos;
    return n;
  };
  const size_t before = offReports();
  useKey({"9753108x", "22222222", "33333333"});
  for (int i = 0; i < 3; ++i) {
    ZQRCacheDataManager::saveData({{"a", i}}, "zqr_homemodel");
    EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
  }
  EXPECT_EQ(offReports() - before, 1u);
  EXPECT_FALSE(hasReport("9753108x"));
}

// Ciphertext written once under the built-in key parts; it must load for as
// long as those parts stay the default, so caches of earlier installs survive.
TEST_F(ResponseCacheTest, FileWrittenUnderTheDefaultKeyStillLoads) {
  platform::AppSettings::setShared(platform::AppSettings{});
  const std::string hex =
      "7b35a43d012f0566c376d5185eeb6041160102609ee5f29f4470cdf71ae4bca5c6b84bdd7235346b97dd50cb4e75aaa5";
  Bytes stored;
  for (size_t i = 0; i < hex.size(); i += 2) stored.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  fs::create_directories(dir());
  writeBytes(dir() / "zqr_homemodel", stored);
  auto loaded = ZQRCacheDataManager::loadData("zqr_homemodel");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (nlohmann::json{{"assets", {{"total", "9.99"}}}}));
}

TEST_F(ResponseCacheTest, LogoutEmptiesTheCacheOnceSubscribed) {
  ZQRCacheDataManager::saveData({{"assets", 1}}, "zqr_homemodel");
  platform::NotificationCenter::defaultCenter().post("com.Quor.LoginSDK.Notification.DidLogout");
  EXPECT_TRUE(ZQRCacheDataManager::loadData("zqr_homemodel"));  // not subscribed yet

  ZQRCacheDataManager::observeLogout();
  ZQRCacheDataManager::observeLogout();  // a second call keeps one subscription
  platform::NotificationCenter::defaultCenter().post("com.Quor.LoginSDK.Notification.DidLogout");
  EXPECT_FALSE(ZQRCacheDataManager::loadData("zqr_homemodel"));
}

TEST_F(ResponseCacheTest, SaveReplacesAtomicallyWithoutLeftovers) {
  ZQRCacheDataManager::saveData({{"v", 1}}, "zqr_homemodel");
  ZQRCacheDataManager::saveData({{"v", 2}}, "zqr_homemodel");
  EXPECT_EQ((*ZQRCacheDataManager::loadData("zqr_homemodel"))["v"], 2);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"zqr_homemodel"});
}

}  // namespace
}  // namespace qf::network
