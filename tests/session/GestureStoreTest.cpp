/*
 * Checks how the digest of a drawn gesture path is stored, read and dropped for each logged-in
 * user. The digests sit in one secure item as an object from user id to digest, and a read also
 * moves or deletes what an older dictionary in the defaults still holds. saveSession picks the
 * user whose entry the following ZQRGuestureCache calls touch, so the order of these calls is what
 * the tests are about. The wrong-gesture count and the keychain's text entries are checked the
 * same way, across a restart where that matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/NSStringMD5.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/runtime/UserDefaults.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRKeyChain.h"
#include "tests/session/SessionFixture.h"

namespace qf::session::test {
namespace {

using nlohmann::json;

class GestureStoreTest : public SessionFixture {
 protected:
  void TearDown() override {
    // Whatever a test did, the defaults file never holds a digest.
    auto text = defaultsFile();
    // These are the paths the tests here draw. A test that draws a new one has to add it here and
    // to forbiddenInLogs() of the fixture, or its digest is not looked for.
    for (const char* path : {"1478", "1234", "4321", "12369", "98741"})
      EXPECT_EQ(text.find(foundation::md532BitUpper(path)), std::string::npos) << path;
    SessionFixture::TearDown();
  }
  // A defaults file that does not exist gives an empty text, so the search in TearDown finds
  // nothing in it.
  std::string defaultsFile() const {
    std::ifstream in(platform::UserDefaults::defaultPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(GestureStoreTest, TwoAccountsKeepTheirOwnDigests) {
  saveSession("userA", "tk-a");
  EXPECT_FALSE(ZQRGuestureCache::getPath());
  ZQRGuestureCache::cachePath("1478");
  saveSession("userB", "tk-b");
  EXPECT_FALSE(ZQRGuestureCache::getPath());
  ZQRGuestureCache::cachePath("1234");
  // The second path replaces the first: from here on userB's entry is the digest of "12369", not
  // of "1234".
  ZQRGuestureCache::cachePath("12369");
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("12369"));
  saveSession("userA", "tk-a");
  // The literal is the digest of "1478", which userA stored above. Written out, it also pins the
  // digest's form, which a comparison with md532BitUpper() alone would not.
  EXPECT_EQ(ZQRGuestureCache::getPath(), "83CDCEC08FBF90370FCF53BDD56604FF");
  ZQRGuestureCache::removePath();
  EXPECT_FALSE(ZQRGuestureCache::getPath());
  saveSession("userB", "tk-b");
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("12369")) << "B's entry outlives A's removal";
  EXPECT_NE(foundation::md532BitUpper("4321"), foundation::md532BitUpper("1234"));

  logOutThroughKit();
  EXPECT_FALSE(ZQRGuestureCache::getPath()) << "nobody logged in";
  // With no user there is no entry to write or remove, and userB's digest, stored before the
  // logout, must come through both calls.
  ZQRGuestureCache::cachePath("98741");
  ZQRGuestureCache::removePath();
  saveSession("userB", "tk-b");
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("12369")) << "calls without a user change nothing";
}

TEST_F(GestureStoreTest, AnOldInstallationsPathInfoMovesIntoTheSecureStore) {
  auto& defaults = platform::UserDefaults::standard();
  // The old dictionary has the same shape as the item, user id to digest, so the move can be
  // checked by comparing the whole object below.
  defaults.setDictionary(ZQRGuestureCache::kLegacyKey, {{"userA", "83CDCEC08FBF90370FCF53BDD56604FF"}});
  saveSession("userA", "tk-a");
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("1478"));
  EXPECT_FALSE(defaults.hasKey(ZQRGuestureCache::kLegacyKey));
  EXPECT_EQ(ZQRKeyChain::loadObject(ZQRGuestureCache::kStoreKey),
            (json{{"userA", "83CDCEC08FBF90370FCF53BDD56604FF"}}));
}

// The two places disagree on purpose, "1234" in the item and "4321" in the defaults, so the digest
// returned shows which one was read.
TEST_F(GestureStoreTest, ALeftoverPathInfoBesideTheItemIsDeletedUnread) {
  saveSession("userA", "tk-a");
  ZQRGuestureCache::cachePath("1234");
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDictionary(ZQRGuestureCache::kLegacyKey, {{"userA", foundation::md532BitUpper("4321")}});
  EXPECT_EQ(ZQRGuestureCache::getPath(), foundation::md532BitUpper("1234"));
  EXPECT_FALSE(defaults.hasKey(ZQRGuestureCache::kLegacyKey));
}

TEST_F(GestureStoreTest, RemovingWithoutAnEntryWritesNothing) {
  saveSession("userA", "tk-a");
  auto& store = platform::SecureItemStore::shared();
  // Only the status counts here, so no output item is passed; anything but kSecSuccess means that
  // the item does not exist.
  EXPECT_NE(store.copy(ZQRGuestureCache::kStoreKey, ZQRGuestureCache::kStoreKey, "", nullptr), platform::kSecSuccess);
  ZQRGuestureCache::removePath();
  EXPECT_NE(store.copy(ZQRGuestureCache::kStoreKey, ZQRGuestureCache::kStoreKey, "", nullptr), platform::kSecSuccess)
      << "no item appears";
  // Now the item exists but holds userB alone, so a removal for userA must leave its bytes as they
  // were.
  saveSession("userB", "tk-b");
  ZQRGuestureCache::cachePath("1234");
  platform::SecureItem before;
  ASSERT_EQ(store.copy(ZQRGuestureCache::kStoreKey, ZQRGuestureCache::kStoreKey, "", &before), platform::kSecSuccess);
  saveSession("userA", "tk-a");
  ZQRGuestureCache::removePath();
  platform::SecureItem after;
  ASSERT_EQ(store.copy(ZQRGuestureCache::kStoreKey, ZQRGuestureCache::kStoreKey, "", &after), platform::kSecSuccess);
  EXPECT_EQ(after.data, before.data);
}

TEST_F(GestureStoreTest, TheWrongGestureCountSurvivesARestartUntilCleared) {
  EXPECT_EQ(ZQRGuestureCache::wrongGesCount(), 0);
  ZQRGuestureCache::cacheCount(3);
  // The restart makes sure that the 3 comes from storage and not from memory.
  restart();
  EXPECT_EQ(ZQRGuestureCache::wrongGesCount(), 3);
  ZQRGuestureCache::clearErrorCount();
  EXPECT_EQ(ZQRGuestureCache::wrongGesCount(), 0);
  // Clearing takes the key away instead of storing a 0, which wrongGesCount() would report in the
  // same way.
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(ZQRGuestureCache::kWrongCountKey));
}

TEST_F(GestureStoreTest, WhatDoesNotDecodeMeansNoGestureWithOneWarningWithoutTheValue) {
  saveSession("userA", "tk-a");
  struct Case {
    const char* name;
    std::string item;     // raw item data; empty: no item
    json pathInfo;        // null: none
  };
  // The digest is part of the first three rows' broken data, so a warning that quoted the value it
  // could not read would be caught below.
  const std::string digest = foundation::md532BitUpper("1478");
  // Each row breaks one source and leaves the other empty. "{" followed by the digest does not
  // parse; the nested array parses but is no object; the last two put a bare text and a number
  // where a text per user is expected.
  const Case cases[] = {
      {"item not JSON", "{" + digest, nullptr},
      {"item of another type", json::array({json::array({digest})}).dump(), nullptr},
      {"pathInfo of another type", "", json(digest)},
      {"pathInfo with a number", "", json{{"userA", 42}}},
  };
  for (const auto& c : cases) {
    // Reports pile up over the rows, so they are cleared first to make the count of one warning
    // hold for each row.
    platform::Runtime::clearReports();
    auto& store = platform::SecureItemStore::shared();
    // Drops what the row before stored. The status is not looked at, since the first row has
    // nothing to remove.
    store.remove(ZQRGuestureCache::kStoreKey, ZQRGuestureCache::kStoreKey, "");
    if (!c.item.empty()) {
      platform::SecureItem item;
      item.service = item.account = ZQRGuestureCache::kStoreKey;
      item.data.assign(c.item.begin(), c.item.end());
      ASSERT_EQ(store.add(item), platform::kSecSuccess);
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(ZQRGuestureCache::kLegacyKey);
    // A null pathInfo matches neither type, so those rows leave the key absent.
    if (c.pathInfo.is_object()) defaults.setDictionary(ZQRGuestureCache::kLegacyKey, c.pathInfo);
    if (c.pathInfo.is_string()) defaults.setString(ZQRGuestureCache::kLegacyKey, c.pathInfo.get<std::string>());

    EXPECT_FALSE(ZQRGuestureCache::getPath()) << c.name;
    auto reports = platform::Runtime::reports();
    int warnings = 0;
    for (const auto& r : reports) {
      if (r.severity == platform::Runtime::Severity::Warning) ++warnings;
      EXPECT_EQ(r.message.find(digest), std::string::npos) << c.name;
    }
    EXPECT_EQ(warnings, 1) << c.name;
    // An old value that cannot be read is deleted too; otherwise the next read would meet it and
    // warn again.
    EXPECT_FALSE(defaults.hasKey(ZQRGuestureCache::kLegacyKey)) << c.name;
  }
}

TEST_F(GestureStoreTest, TheKeychainKeepsTheStatisticsIdentifierAsText) {
  ZQRKeyChain keychain;
  EXPECT_EQ(keychain.load("zqr_idfv"), std::nullopt);
  keychain.save("zqr_idfv", "VENDOR-9");
  restart();
  EXPECT_EQ(ZQRKeyChain().load("zqr_idfv"), "VENDOR-9");
  // An object saved under the same key takes the text's place, so load() finds an entry but no
  // text and returns nothing.
  ZQRKeyChain::saveObject("zqr_idfv", json{{"a", "b"}});
  EXPECT_EQ(keychain.load("zqr_idfv"), std::nullopt) << "only a text is an identifier";
  ZQRKeyChain::deleteData("zqr_idfv");
  EXPECT_EQ(ZQRKeyChain::loadObject("zqr_idfv"), std::nullopt);
}

}  // namespace
}  // namespace qf::session::test
