/*
 * Checks how saved logins are written to, read from and removed from the platform's secure item
 * store, and how a stored token becomes a session again. Tests plant raw items with
 * putHistoryItem, which bypasses the kit's own writer, and read them back through the user
 * manager's history list. Saving, list comparison and history loading finish on the main run loop,
 * so those tests call runUntilIdle before looking at results. KeychainLoginTest builds on the same
 * helpers with a started kit and recorded session notifications, for logins that talk to the
 * scripted account server.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASKeychain.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/runtime/SecureItemStore.h"
#include "tests/support/accountkit/AccountKitFixture.h"

namespace qf::accountkit::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// Holds no state of its own: what the tests change lives in the shared SecureItemStore and in the
// user manager singleton.
class KeychainTest : public AccountKitFixture {
 protected:
  RQASUserManager& manager() { return RQASUserManager::defaultUserManager(); }

  // Writes an item of the history service the way another app (or an older
  // kit) left it.
  void putHistoryItem(const std::string& account, const std::string& data, const std::string& accessibility = "") {
    platform::SecureItem item;
    item.service = kRQASKeychainService;
    item.account = account;
    // The item has to sit in the access group that the kit uses for history. When that group has
    // no value, an empty group name is passed instead.
    item.accessGroup = RQASUserManager::historyAccessGroup().value_or("");
    item.accessibility = accessibility;
    item.data.assign(data.begin(), data.end());
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(platform::SecureItemStore::shared().add(item), platform::kSecSuccess);
  }

  // Joins uid and token as "u1/t1" so that one ElementsAre checks content and order together. A
  // missing history and an empty one both give an empty vector, so use keychainHistoryUserInfo
  // directly where that difference matters.
  std::vector<std::string> historyUids() {
    std::vector<std::string> uids;
    if (auto users = manager().keychainHistoryUserInfo())
      for (const auto& u : *users) uids.push_back(u.uid + "/" + u.token);
    return uids;
  }
};

TEST_F(KeychainTest, RecordJsonRoundTripsWithEmptyFieldsAsNull) {
  RQASLiteUserInKeychain record;
  record.uid = "7";
  record.userName = "li";
  record.token = "t-7";
  json dict = record.returnDictionary();
  EXPECT_EQ(dict, json({{"uid", "7"}, {"userName", "li"}, {"nickName", nullptr}, {"mobile", nullptr}, {"email", nullptr},
                        {"token", "t-7"}, {"touchIdTag", nullptr}}));
  // The nulls written for empty fields come back as empty strings, which is what makes the rebuilt
  // record equal to the original.
  EXPECT_EQ(RQASLiteUserInKeychain::initWithDictionary(dict), record);
  // Unknown keys and wrong types are ignored.
  auto odd = RQASLiteUserInKeychain::initWithDictionary({{"uid", 7}, {"extra", "x"}, {"email", "e@x.cn"}});
  // The number 7 is dropped, not turned into the text "7", and the valid email beside it is still
  // read.
  EXPECT_EQ(odd.uid, "");
  EXPECT_EQ(odd.email, "e@x.cn");

  auto user = RQUserModel::initWithDictionary({{"uid", "9"}, {"username", "u"}, {"nickname", "n"}, {"mobile", "138"}});
  user.ssoToken = "sso";
  // The record takes its token from ssoToken, which is set separately above. The user model offers
  // no touch ID tag here, so that field stays empty.
  auto fromUser = RQASLiteUserInKeychain::initWithRQUserModel(user);
  EXPECT_EQ(fromUser.userName, "u");
  EXPECT_EQ(fromUser.nickName, "n");
  EXPECT_EQ(fromUser.token, "sso");
  EXPECT_EQ(fromUser.touchIdTag, "");
}

TEST_F(KeychainTest, SeedProbeAddsItsItemAndNamesTheHistoryGroup) {
  platform::SecureItem probe;
  // Establishes that the probe item is absent, so that finding it further down can only be the
  // work of bundleSeedID().
  ASSERT_EQ(platform::SecureItemStore::shared().copy("", "bundleSeedID", "", &probe), platform::kSecItemNotFound);
  auto seed = RQASUserManager::bundleSeedID();
  ASSERT_TRUE(seed);
  std::string defaultGroup = platform::SecureItemStore::shared().defaultAccessGroup();
  // The seed is the part of the default access group before its first dot, so a group "ABC.rest"
  // would give "ABC".
  EXPECT_EQ(*seed, defaultGroup.substr(0, defaultGroup.find('.')));
  EXPECT_EQ(platform::SecureItemStore::shared().copy("", "bundleSeedID", "", &probe), platform::kSecSuccess);
  EXPECT_EQ(RQASUserManager::historyAccessGroup(), *seed + ".com.Quor.LoginSDK.accessGroup");
  // With the probe item now in place, a second call must still give the same seed.
  EXPECT_EQ(RQASUserManager::bundleSeedID(), seed);
}

TEST_F(KeychainTest, HistoryReadsRecordsAndLegacyFormsInStoreOrder) {
  // Covers the stored forms side by side: u1 and u7 are JSON records, u2 is "token,tag" text and
  // u3 is a bare token. Items under an empty or one-space account are left out of the history, and
  // so is u6, whose data is valid JSON but not an object.
  putHistoryItem("u1", R"({"uid":"u1","token":"t1","touchIdTag":"YES"})");
  putHistoryItem("u2", "t2,NO");
  putHistoryItem("u3", "t3");
  putHistoryItem("", "blank-account");
  putHistoryItem(" ", "t5");
  putHistoryItem("u6", "[1,2]");
  putHistoryItem("u7", R"({"uid":"u7","token":"t7"})");
  EXPECT_THAT(historyUids(), ElementsAre("u1/t1", "u2/t2", "u3/t3", "u7/t7"));

  struct Case {
    const char* uid;
    const char* tag;
  } cases[] = {{"u1", "YES"}, {"u2", "NO"}, {"u3", ""}, {"u6", ""}, {"u7", ""}, {"none", ""}};
  for (const auto& c : cases) {
    // An array, a bare token, a record without the field and an unknown uid give an empty tag
    // instead of an error.
    EXPECT_EQ(RQASUserManager::touchIdTagWithUserId(c.uid), c.tag) << c.uid;
    // Containing a tag means that the tag is not empty, whatever it says: u2 holds "NO" and still
    // counts as having one.
    EXPECT_EQ(RQASUserManager::keychainContainTouchIdTagWithUserId(c.uid), std::string(c.tag) != "") << c.uid;
  }
  // The text form is cut at the comma, so "t2,NO" yields the token "t2".
  EXPECT_EQ(RQASKeychain::passwordForService(kRQASKeychainService, "u2"), "t2");
  EXPECT_EQ(RQASKeychain::passwordForService(kRQASKeychainService, "u6"), std::nullopt);
}

TEST_F(KeychainTest, ListingIsNarrowedByAccessibilityOnceSet) {
  putHistoryItem("a", R"({"uid":"a","token":"ta"})", kRQASAccessibleAfterFirstUnlock);
  putHistoryItem("b", R"({"uid":"b","token":"tb"})", "kSecAttrAccessibleAlways");
  // No accessibility type has been set yet, so items of both kinds are listed.
  EXPECT_THAT(historyUids(), ElementsAre("a/ta", "b/tb"));
  // The type is static state of RQASKeychain, not an argument of the listing, so it narrows later
  // history reads as well. Item b stays in the store but no longer shows.
  RQASKeychain::setAccessibilityType(std::string(kRQASAccessibleAfterFirstUnlock));
  EXPECT_THAT(historyUids(), ElementsAre("a/ta"));
}

TEST_F(KeychainTest, FacadeReadsEveryStoredFormAndListsAcrossServices) {
  struct Case {
    const char* account;
    const char* data;
    std::optional<std::string> token;  // passwordForService
    const char* reads;                 // passwordObjectForService: record / text / other
  } cases[] = {
      {"rec", R"({"uid":"rec","token":"t-rec","touchIdTag":"YES"})", "t-rec", "record"},
      {"legacy-tag", "t-l,YES", "t-l", "text"},
      {"legacy", "t-plain", "t-plain", "text"},
      {"list", "[1,2]", std::nullopt, "other"},
      {"number", "42", std::nullopt, "other"},
  };
  for (const auto& c : cases) ASSERT_TRUE(RQASKeychain::setPassword(c.data, "svc-a", c.account)) << c.account;
  ASSERT_TRUE(RQASKeychain::setPassword("t-b", "svc-b", "other-service"));
  for (const auto& c : cases) {
    // "[1,2]" and "42" parse as JSON but carry no token, so this getter returns nothing for them,
    // while the object getter below still hands them over as other.
    EXPECT_EQ(RQASKeychain::passwordForService("svc-a", c.account), c.token) << c.account;
    auto object = RQASKeychain::passwordObjectForService("svc-a", c.account);
    ASSERT_TRUE(object) << c.account;
    // Names the first member that is filled, in the order record, text, other; "nothing" would
    // mean an object with no content.
    std::string reads = object->record ? "record" : object->text ? "text" : object->other ? "other" : "nothing";
    EXPECT_EQ(reads, c.reads) << c.account;
  }
  EXPECT_EQ(RQASKeychain::passwordObjectForService("svc-a", "legacy-tag")->text, "t-l");
  EXPECT_EQ(RQASKeychain::passwordForService("svc-a", "absent"), std::nullopt);
  EXPECT_FALSE(RQASKeychain::passwordObjectForService("svc-a", "absent"));

  auto accountsOf = [](const std::vector<json>& listed) {
    std::vector<std::string> out;
    for (const auto& a : listed) out.push_back(a.value("svce", "") + "/" + a.value("acct", ""));
    return out;
  };
  EXPECT_THAT(accountsOf(RQASKeychain::accountsForService("svc-b")), ElementsAre("svc-b/other-service"));
  // Every service, not only items stored under an empty service name.
  auto all = accountsOf(RQASKeychain::allAccounts());
  // Only containment is checked, so the order across services and further items in the store do
  // not matter.
  EXPECT_THAT(all, ::testing::IsSupersetOf({"svc-a/rec", "svc-a/legacy", "svc-b/other-service"}));

  // Replacing keeps one item; deleting removes it.
  ASSERT_TRUE(RQASKeychain::setPassword("t-b2", "svc-b", "other-service"));
  EXPECT_EQ(RQASKeychain::accountsForService("svc-b").size(), 1u);
  EXPECT_EQ(RQASKeychain::passwordForService("svc-b", "other-service"), "t-b2");
  EXPECT_TRUE(RQASKeychain::deletePasswordForService("svc-b", "other-service"));
  EXPECT_TRUE(RQASKeychain::accountsForService("svc-b").empty());
  RQASKeychainError error;
  // The item is already gone, so a second delete reports failure and puts the store's not-found
  // status into the error.
  EXPECT_FALSE(RQASKeychain::deletePasswordForService("svc-b", "other-service", &error));
  EXPECT_EQ(error.status, platform::kSecItemNotFound);
}

TEST_F(KeychainTest, UserRemovalAndValidTokenComparison) {
  putHistoryItem("r1", R"({"uid":"r1","token":"t1"})");
  putHistoryItem("r2", R"({"uid":"r2","token":"t2"})");
  auto user = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary({{"uid", "r1"}}));
  // The user carries nothing but a uid, which shows that removal needs no matching token. The item
  // of r2 must survive.
  manager().keychainRemoveUser(user);
  EXPECT_THAT(historyUids(), ElementsAre("r2/t2"));
  EXPECT_THROW(manager().keychainRemoveUser(nullptr), RQASException);

  auto record = [](const char* uid) {
    RQASLiteUserInKeychain r;
    r.uid = uid;
    return r;
  };
  std::vector<RQASLiteUserInKeychain> shown = {record("b"), record("c"), record("a")};
  std::vector<std::string> delivered;
  int calls = 0;
  auto completion = [&](const std::optional<std::vector<RQASLiteUserInKeychain>>& users) {
    ++calls;
    EXPECT_TRUE(platform::RunLoop::main().isLoopThread());
    delivered.clear();
    if (users)
      for (const auto& u : *users) delivered.push_back(u.uid);
  };
  // Both lists hold the same three uids in different orders. The completion receives them sorted
  // by uid, so b, c, a arrives as a, b, c.
  manager().compareUserArray(shown, {record("c"), record("a"), record("b")}, completion);
  // The completion is posted to the main loop, so it has not run when the call returns.
  EXPECT_EQ(calls, 0);
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_THAT(delivered, ElementsAre("a", "b", "c"));
  // Lists of different lengths are left alone.
  manager().compareUserArray(shown, {record("a")}, completion);
  runUntilIdle();
  // The count stays at 1: when the lengths differ the completion is not called at all, so a caller
  // must not wait for it.
  EXPECT_EQ(calls, 1);
}

TEST_F(KeychainTest, SaveRunsOnMainAndUpdateWritesAtOnce) {
  RQASLiteUserInKeychain record;
  record.uid = "s1";
  record.token = "tok-s1";
  secret("tok-s1");
  manager().keychainSaveUser(record);
  // Nothing is in the store until the loop runs, so code that reads straight after saving still
  // sees the old state.
  EXPECT_EQ(historyUids().size(), 0u);
  runUntilIdle();
  EXPECT_THAT(historyUids(), ElementsAre("s1/tok-s1"));
  platform::SecureItem stored;
  ASSERT_EQ(platform::SecureItemStore::shared().copy(kRQASKeychainService, "s1", "", &stored), platform::kSecSuccess);
  EXPECT_EQ(stored.accessibility, kRQASAccessibleAfterFirstUnlock);
  EXPECT_EQ(json::parse(stored.data.begin(), stored.data.end())["email"], nullptr);

  record.touchIdTag = "NO";
  // Unlike saving, updating writes before it returns; the tag is read back on the next line
  // without running the loop.
  RQASUserManager::keychainUpdateUser(record);
  EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("s1"), "NO");
  manager().keychainRemoveLiteUser(record);
  EXPECT_EQ(historyUids().size(), 0u);
  // A missing record is refused inside the call itself, not in the posted work.
  EXPECT_THROW(manager().keychainSaveUser(std::nullopt), RQASException);
}

TEST_F(KeychainTest, FailedSaveLeavesOneErrorLine) {
  // The store is broken before the save is posted. The save has no result to return, so the log
  // line is where the failure shows.
  breakSecureStore(sandboxRoot());
  RQASLiteUserInKeychain record;
  record.uid = "s2";
  manager().keychainSaveUser(record);
  runUntilIdle();
  int errors = 0;
  // Each comparison adds 0 or 1, so the sum is the number of matching lines.
  for (const auto& line : logLines) errors += line.find("Error --> Keychain Save Error: ") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

TEST_F(KeychainTest, EmptyOrUnreadableHistoryReachesTheCompletionOnMainWithNothing) {
  int calls = 0;
  // Starts as false so that only a completion called without a list can turn it true.
  bool gotNothing = false;
  manager().loadKeychainHistoryUserInfoCompletion([&](const auto& users) {
    ++calls;
    gotNothing = !users.has_value();
    EXPECT_TRUE(platform::RunLoop::main().isLoopThread());
  });
  EXPECT_EQ(calls, 0);
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(gotNothing);

  // A bare token is enough to make a history entry, so the second load delivers a list of one.
  putHistoryItem("u1", "t1");
  std::optional<std::vector<RQASLiteUserInKeychain>> got;
  manager().loadKeychainHistoryUserInfoCompletion([&](const auto& users) { got = users; });
  runUntilIdle();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 1u);
}

// Starts the kit on top of the keychain helpers. Recording of session notifications begins last,
// after start-up, so that the tests begin with their own events.
class KeychainLoginTest : public KeychainTest {
 protected:
  void SetUp() override {
    KeychainTest::SetUp();
    scriptStartup();
    startKit();
    observeSessionNotifications();
  }
};

TEST_F(KeychainLoginTest, BlankTokenFailsWithoutRequest) {
  // Taken after start-up, so the comparison at the end counts only requests caused by this login.
  size_t before = server().operations().size();
  FailureRecord failure;
  RQASLiteUserInKeychain record;
  record.uid = "k1";
  record.token = "  ";
  manager().loginFromKeychain(record, [](auto) { FAIL(); }, recordFailure(failure));
  // The failure arrives before the login call returns, with code 0 because no server answer is
  // involved.
  EXPECT_EQ(failure.calls, 1);
  EXPECT_EQ(failure.message, "token过期");
  EXPECT_EQ(failure.code, 0);
  // Gives a late request time to show up before the counts are compared.
  settle();
  EXPECT_EQ(server().operations().size(), before);
}

TEST_F(KeychainLoginTest, CheckedTokenLogsInWithTheStoredToken) {
  secret("stored-token");
  server().route("/SdkAccount/checkTk", [](const RecordedRequest& r) {
    auto p = AccountServiceServer::parameters(r);
    EXPECT_EQ(p["tk"], "stored-token");
    EXPECT_EQ(p["need_profile"], "1");
    EXPECT_EQ(p["all"], "1");
    // The answer holds a profile but no token, so the session has to take its token from the
    // record.
    return Reply::json({{"status", 1}, {"bean", {{"uid", "k2"}, {"nickname", "Kay"}}}});
  });
  RQASLiteUserInKeychain record;
  record.uid = "k2";
  record.token = "stored-token";
  std::shared_ptr<RQUserModel> loggedIn;
  manager().loginFromKeychain(
      record,
      [&](std::shared_ptr<RQUserModel> user) {
        events.push_back("success");
        loggedIn = user;
      },
      [](auto&&...) { FAIL(); });
  ASSERT_TRUE(pump([&] { return loggedIn != nullptr; }));
  // The login notification goes out before the success closure runs; listeners may rely on that
  // order.
  EXPECT_THAT(events, ElementsAre("DidLogin:k2 record session", "success"));
  EXPECT_EQ(manager().ssoToken(), "stored-token");
  EXPECT_EQ(manager().tvToken(), "stored-token");
}

TEST_F(KeychainLoginTest, BadAnswersAndExpiredTokens) {
  secret("old-token");
  // A different user, k3, is logged in first, to show what a failed check does to an existing
  // session.
  saveSession("k3", "current-token");
  RQASLiteUserInKeychain record;
  record.uid = "k4";
  record.token = "old-token";

  // The status reports success but the bean is an array, not an object. That counts as a format
  // error and leaves the session of k3 alone.
  server().route("/SdkAccount/checkTk", json{{"status", 1}, {"bean", {1, 2}}});
  FailureRecord bad;
  manager().loginFromKeychain(record, [](auto) { FAIL(); }, recordFailure(bad));
  ASSERT_TRUE(pump([&] { return bad.calls == 1; }));
  EXPECT_EQ(bad.message, "数据格式错误");
  EXPECT_TRUE(manager().isUserLogin());

  server().route("/SdkAccount/checkTk", json{{"status", 0}, {"errorCode", 1014}, {"message", "expired"}});
  FailureRecord expired;
  manager().loginFromKeychain(record, [](auto) { FAIL(); },
                              [&](const auto& error, const json& code, const std::string& message) {
                                // Noted before the record is filled, so events shows that the
                                // logout notification comes ahead of the failure closure.
                                events.push_back("failure");
                                recordFailure(expired)(error, code, message);
                              });
  ASSERT_TRUE(pump([&] { return expired.calls == 1; }));
  EXPECT_THAT(events, ElementsAre("DidLogout", "failure"));
  // A refusal by the server travels as code and message with no error object. Code 1014 also ends
  // the current session, even though the checked record belonged to another user.
  EXPECT_EQ(expired.code, 1014);
  EXPECT_FALSE(expired.error);
  EXPECT_FALSE(manager().isUserLogin());
}

}  // namespace
}  // namespace qf::accountkit::test
