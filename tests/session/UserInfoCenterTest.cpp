/*
 * Checks how the shared user info centre loads a user's data, tells its listeners and keeps the
 * eye switch. Tests save a session, drive the centre, and pump or settle until the fake backend
 * has answered; the recorded requests and the listeners' counters then show what happened. Reload
 * targets hear on a later turn of the queue, while eye-switch closures run inside the setter and
 * the stored value is read after the queue has drained. A smaller part covers the signed login
 * post and the help dictionary shared with the base pages.
 */
#include <gtest/gtest.h>

#include "network/NSStringCommon.h"
#include "network/RequestStatistics.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/UserDefaults.h"
#include "session/ZQRUserCenterNetWork.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::session::test {
namespace {

using nlohmann::json;

// Keeps a call count as well as the last model, so a test can tell a repeated call from a single
// one and compare the model by pointer.
class CountingTarget : public shell::UserReloadTarget {
 public:
  void userReload(const std::shared_ptr<ZQRUserInfoModel>& model) override {
    ++calls;
    last = model;
  }
  int calls = 0;
  std::shared_ptr<ZQRUserInfoModel> last;
};

// Gives a constant device string, so the signature in the login test can be computed by hand.
class FixedFingerprint : public platform::partners::DeviceFingerprintSdk {
 public:
  void initWithOptions(const json&) override {}
  std::string getDeviceInfo() override { return "bb"; }
};

class UserInfoCenterTest : public SessionFixture {
 protected:
  // Both are process-wide hooks set by single tests; they are cleared before the base fixture goes
  // down so that no later test reports into them.
  void TearDown() override {
    network::setRequestStatistics(nullptr);
    platform::partners::DeviceFingerprintSdk::install(nullptr);
    SessionFixture::TearDown();
  }
  // Filters by path prefix, because the backend may record other calls too. The const_cast lets
  // this const helper call backend(); the requests are copied out, so the list stays fixed while
  // later loads add more.
  std::vector<qf::testing::RecordedRequest> userInfoRequests() const {
    std::vector<qf::testing::RecordedRequest> out;
    for (const auto& r : const_cast<UserInfoCenterTest*>(this)->backend().requests())
      if (r.path.rfind("/api/user/userInfo/", 0) == 0) out.push_back(r);
    return out;
  }
};

// Follows the call counts through the whole life of a target: 0 before the first load, 1 after it,
// 3 after two more loads, 4 after a last one. The target is registered twice at the start, so
// double counting would show at the first step.
TEST_F(UserInfoCenterTest, LoadingRequestsTheTokensUserInfoAndFansOutOnTheNextTurn) {
  auto stats = std::make_shared<network::testing::RecordingStatistics>();
  network::setRequestStatistics(stats);
  saveSession("u1", "tk123");
  userInfo({{"userProperties", "11"}, {"riskLevel", 3}});
  auto center = ZQRUserInfoCenter::share();
  auto early = std::make_shared<CountingTarget>();
  center->addReloadTarget(early);
  center->addReloadTarget(early);
  runUntilIdle();
  EXPECT_EQ(early->calls, 0) << "no user info yet";

  int successes = 0;
  std::shared_ptr<ZQRUserInfoModel> given;
  center->requestDataWithBlock([&](const std::shared_ptr<ZQRUserInfoModel>& m) {
    ++successes;
    given = m;
    EXPECT_EQ(early->calls, 0) << "targets hear after the success closure, on a later turn";
  });
  ASSERT_TRUE(pump([&] { return successes == 1; }));
  runUntilIdle();
  auto requests = userInfoRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The hash covers the token followed directly by the version, here "tk123v3", and the plain
  // token comes after it as the last path part.
  EXPECT_EQ(requests[0].path, "/api/user/userInfo/v3/" + *network::sha512("tk123v3") + "/tk123");
  EXPECT_TRUE(center->hasData);
  EXPECT_EQ(given, center->userModel);
  EXPECT_EQ(center->userModel->riskLevel, 3);
  EXPECT_EQ(early->calls, 1);
  EXPECT_EQ(early->last, center->userModel);
  // Two checks are needed: no reported address may contain the token, and at least one must carry
  // the mask. The first alone would also pass if nothing had been reported.
  bool masked = false;
  for (const auto& [url, seconds] : stats->durations) {
    EXPECT_EQ(url.find("tk123"), std::string::npos) << url;
    masked = masked || url.find("/***") != std::string::npos;
  }
  EXPECT_TRUE(masked) << "the duration report names the request with the token masked";

  auto late = std::make_shared<CountingTarget>();
  center->addReloadTarget(late);
  EXPECT_TRUE(center->hasReloadTarget(late));
  EXPECT_EQ(late->calls, 0);
  runUntilIdle();
  EXPECT_EQ(late->calls, 1) << "a target registering after a load hears on the next turn";

  // Repeated loads are not merged: two calls in a row bring the total to three requests and each
  // target to three calls.
  center->requestData();
  center->requestData();
  ASSERT_TRUE(pump([&] { return userInfoRequests().size() == 3; }));
  settle();
  EXPECT_EQ(early->calls, 3) << "one call per load, none for the repeated registration";
  EXPECT_EQ(late->calls, 3);

  {
    // The block drops the last outside reference while the target is still registered, so the next
    // fan-out meets a registration whose object has gone.
    auto gone = std::make_shared<CountingTarget>();
    center->addReloadTarget(gone);
  }
  center->requestData();
  settle();
  EXPECT_EQ(early->calls, 4) << "a freed target drops out silently";
}

// The backend answers with a well-formed reply whose result is 0, so this is a failure told by the
// service and not a broken connection. The error closure gets the code 1014, and the model pointer
// stays the one from before.
TEST_F(UserInfoCenterTest, AFailedLoadCallsOnlyTheErrorClosureAndKeepsTheModel) {
  saveSession("u1", "tk-fail");
  auto center = ZQRUserInfoCenter::share();
  auto before = center->userModel;
  backend().setDefault([](const qf::testing::RecordedRequest&) {
    return qf::testing::Reply::json({{"result", 0}, {"code", 1014}, {"message", "登录过期"}});
  });
  int successes = 0, errors = 0;
  int64_t code = 0;
  center->requestDataWithBlock([&](const auto&) { ++successes; },
                               [&](const std::shared_ptr<network::ZQRNetworkErrorModel>& e) {
                                 ++errors;
                                 // A missing error object gives -1, which keeps it apart from a
                                 // real code.
                                 code = e ? e->code() : -1;
                               });
  ASSERT_TRUE(pump([&] { return errors == 1; }));
  // Waits on after the first error, so that a late success or a second error would still be
  // counted.
  settle();
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(code, 1014);
  EXPECT_FALSE(center->hasData);
  EXPECT_EQ(center->userModel, before);
}

TEST_F(UserInfoCenterTest, NothingIsSentOrCalledWhileLoggedOut) {
  auto center = ZQRUserInfoCenter::share();
  auto target = std::make_shared<CountingTarget>();
  center->addReloadTarget(target);
  int calls = 0;
  // Both closures raise the same counter, so zero means that neither success nor error was
  // reported.
  center->requestDataWithBlock([&](const auto&) { ++calls; }, [&](const auto&) { ++calls; });
  settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(target->calls, 0);
  EXPECT_EQ(backend().requestCount(), 0u);
  EXPECT_EQ(center->token(), std::nullopt);
  EXPECT_EQ(center->ssoToken(), "");
  EXPECT_EQ(center->userId(), "");
}

TEST_F(UserInfoCenterTest, PostLoginIsASignedFormPost) {
  platform::partners::DeviceFingerprintSdk::install(std::make_shared<FixedFingerprint>());
  saveSession("u1", "tk123");
  int calls = 0;
  ZQRUserCenterNetWork::postLogin([&](bool, std::shared_ptr<model::ZQRNetworkModel>) { ++calls; });
  ASSERT_TRUE(pump([&] { return calls == 1; }));
  auto request = backend().lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->path, "/api/user/login");
  auto params = request->paramMap();
  EXPECT_EQ(params["version"], "v1");
  EXPECT_EQ(params["token"], "tk123");
  EXPECT_EQ(params["platform"], "1");
  EXPECT_EQ(params["blackBox"], "bb");
  // The signed text joins the values of blackBox, platform, token and version without separators:
  // "bb" + "1" + "tk123" + "v1". Changing one of these values or their order changes the key.
  EXPECT_EQ(params["appKey"], *network::sha512("bb1tk123v1"));
}

// Has no members because it serves just as the identity under which an eye closure is registered.
class EyeView {};

TEST_F(UserInfoCenterTest, TheEyeSwitchIsKeptPerUserAndTheLastQuickSwitchIsStored) {
  auto center = ZQRUserInfoCenter::share();
  auto view = std::make_shared<EyeView>();
  std::vector<bool> seen;
  center->addTarget(view, [&](ZQRUserInfoCenter& c) { seen.push_back(c.eyeClose); });
  // Records the opposite of the switch on purpose. After setEyeClose(true) this closure adds
  // false, where the replaced one would have added true, so the list shows which of them ran.
  center->addTarget(view, [&](ZQRUserInfoCenter& c) { seen.push_back(!c.eyeClose); });

  center->setEyeClose(true);
  runUntilIdle();
  EXPECT_TRUE(seen.empty()) << "logged out: nothing changes";
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(ZQRUserInfoCenter::kEyeCloseKey));

  saveSession("userA", "tk-a");
  center->setEyeClose(true);
  EXPECT_EQ(seen, (std::vector<bool>{false})) << "one registration, the replaced closure, at once";
  runUntilIdle();
  logOutThroughKit();

  saveSession("userB", "tk-b");
  center->loadEyeClose();
  EXPECT_FALSE(center->eyeClose) << "B never switched";
  // Ends with i = 9, which is odd, so the last value is false. Writes landing out of order could
  // leave true in the store.
  for (int i = 0; i < 10; ++i) center->setEyeClose(i % 2 == 0);
  EXPECT_FALSE(center->eyeClose);
  runUntilIdle();
  auto stored = platform::UserDefaults::standard().dictionaryForKey(ZQRUserInfoCenter::kEyeCloseKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["userB"], false) << "the writes keep call order";
  EXPECT_EQ((*stored)["userA"], true) << "A's entry stays";

  // The token differs from the first login but the user id is the same, so finding the switch
  // again shows that the entry hangs on the id.
  restart();
  saveSession("userA", "tk-a2");
  auto fresh = ZQRUserInfoCenter::share();
  EXPECT_TRUE(fresh->eyeClose) << "the new facade applies the stored switch of the user logged in";
}

// A string under the key reads as no dictionary and leaves the eye open. The next switch writes a
// fresh dictionary holding just the current user's entry.
TEST_F(UserInfoCenterTest, AnEyeStoreThatIsNoDictionaryIsReplacedOnTheNextSwitch) {
  platform::UserDefaults::standard().setString(ZQRUserInfoCenter::kEyeCloseKey, "garbage");
  saveSession("userA", "tk-a");
  auto center = ZQRUserInfoCenter::share();
  EXPECT_FALSE(center->eye_close_dic());
  center->loadEyeClose();
  EXPECT_FALSE(center->eyeClose);
  center->setEyeClose(true);
  runUntilIdle();
  auto stored = platform::UserDefaults::standard().dictionaryForKey(ZQRUserInfoCenter::kEyeCloseKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (json{{"userA", true}}));
}

TEST_F(UserInfoCenterTest, AStoredEyeSwitchReadsNumbersAsBooleansAndAnythingElseAsOpen) {
  struct Case {
    json stored;
    bool closed;
  };
  // Numbers follow the zero test, so 2.5 counts as closed. A text such as "yes", an object or null
  // is not converted and reads as open.
  for (const auto& c : {Case{true, true}, Case{false, false}, Case{1, true}, Case{0, false}, Case{2.5, true},
                        Case{"yes", false}, Case{json::object(), false}, Case{nullptr, false}}) {
    platform::UserDefaults::standard().setDictionary(ZQRUserInfoCenter::kEyeCloseKey, json{{"userA", c.stored}});
    saveSession("userA", "tk-a");
    auto center = ZQRUserInfoCenter::share();
    center->loadEyeClose();
    EXPECT_EQ(center->eyeClose, c.closed) << c.stored.dump();
    logOutThroughKit();
  }
}

// Checked in both directions: a value set through the centre appears in the store, and clearing
// the store empties the centre. A private copy on either side would fail one half.
TEST_F(UserInfoCenterTest, TheHelpDictionaryIsTheOneTheBasePagesRead) {
  auto center = ZQRUserInfoCenter::share();
  shell::HelpInfoDic dic{{"ZQRCardVc", {{"title", "content"}}}};
  center->setHelpInfoDic(dic);
  EXPECT_EQ(shell::HelpInfoStore::shared().helpInfoDic(), dic);
  shell::HelpInfoStore::shared().setHelpInfoDic(std::nullopt);
  EXPECT_EQ(center->helpInfoDic(), std::nullopt);
}

}  // namespace
}  // namespace qf::session::test
