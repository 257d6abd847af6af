#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  ZQRCacheDataManager::saveData({{"a", 1}}, "m");
  writeBytes(dir() / "old", bytes("x"));  // an entry of an earlier version, 0644
  fs::permissions(dir() / "old", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read);
  ZQRCacheDataManager::saveData({{"b", 2}}, "old");
  for (const char* name : {"m", "old"}) {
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

TEST_F(ResponseCacheTest, UnsafeNamesAndNonContainerValuesStoreNothing) {
  for (std::string name : {"", "a/b", "..", "../outside", "x..y"}) {
    ZQRCacheDataManager::saveData({{"a", 1}}, name);
    EXPECT_FALSE(ZQRCacheDataManager::loadData(name)) << name;
  }
  ZQRCacheDataManager::saveData(nlohmann::json("text"), "plain");
  ZQRCacheDataManager::saveData(nlohmann::json(nullptr), "null");
  EXPECT_FALSE(fs::exists(dir() / "plain"));
  EXPECT_FALSE(fs::exists(dir() / "null"));
  EXPECT_FALSE(fs::exists(platform::Sandbox::shared().caches() / "outside"));
}

TEST_F(ResponseCacheTest, DamagedFilesGiveNone) {
  const Bytes k1 = bytes("48207316"), k2 = bytes("95130742"), k3 = bytes("27684059");
  useKey({"48207316", "95130742", "27684059"});
  ZQRCacheDataManager::saveData({{"a", 1}}, "m");
  const Bytes good = fileBytes(dir() / "m");
  ASSERT_GE(good.size(), 16u);

  Bytes padding = good;
  padding.back() ^= 0x5a;  // the last block decrypts to bad padding
  Bytes truncated(good.begin(), good.end() - 3);
  auto notJson = *ZQR3Des::encryptWithDataKey(bytes("{not json"), k1, k2, k3);
  auto scalar = *ZQR3Des::encryptWithDataKey(bytes("42"), k1, k2, k3);
  // Deep enough to exhaust the stack when copied or printed.
  auto deep = *ZQR3Des::encryptWithDataKey(bytes(std::string(30000, '[') + std::string(30000, ']')), k1, k2, k3);
  for (const auto& damaged : {padding, truncated, notJson, scalar, deep, Bytes{}}) {
    writeBytes(dir() / "m", damaged);
    EXPECT_FALSE(ZQRCacheDataManager::loadData("m"));
  }
}

TEST_F(ResponseCacheTest, KeyDecidesWhatLoads) {
  useKey({"11111111", "22222222", "33333333"});
  ZQRCacheDataManager::saveData({{"a", 1}}, "m");
  useKey({"11111111", "22222222", "33333334"});
  EXPECT_FALSE(ZQRCacheDataManager::loadData("m"));
  useKey({"11111111", "22222222", "33333333"});
  EXPECT_TRUE(ZQRCacheDataManager::loadData("m"));
}

TEST_F(ResponseCacheTest, UnusableKeyTurnsCacheOffWithoutShowingIt) {
  ZQRCacheDataManager::saveData({{"a", 1}}, "m");
  for (std::array<std::string, 3> bad : {std::array<std::string, 3>{"1234567", "22222222", "33333333"},
                                         {"1234567a", "22222222", "33333333"},
                                         {"", "", ""}}) {
    useKey(bad);
    ZQRCacheDataManager::saveData({{"b", 2}}, "n");
    EXPECT_FALSE(fs::exists(dir() / "n"));
    EXPECT_FALSE(ZQRCacheDataManager::loadData("m"));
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
    ZQRCacheDataManager::saveData({{"a", i}}, "m");
    EXPECT_FALSE(ZQRCacheDataManager::loadData("m"));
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
