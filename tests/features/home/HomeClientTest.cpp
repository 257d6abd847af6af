/*
 * Runs the home page requests against a loopback server and checks both ends: the path the server
 * receives and the events and record the caller gets. run() sends one request with a recording
 * presenter and waits for its completion, and the tables supply the reply beforehand through the
 * server's default handler. One test covers successful replies and the decoded type, the other
 * covers failures and their codes. Both go through the session that SetUp fills in, which decides
 * whether a token appears in the home path.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/home/client/ZQRHomePageAssetsModel.h"
#include "features/home/client/ZQRHomePageModel.h"
#include "features/home/client/ZQRHomePageNetworkClient.h"
#include "features/home/client/ZQRSaftyInfoModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/net/ClientEvents.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::home {
namespace {

using C = ZQRHomePageNetworkClient;
using Events = network::testing::ClientEvents;
using network::testing::RecordingPresenter;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using Presenter = network::ZQRNetworkClientManager::Presenter;
using Send = std::function<void(const Presenter&, network::ZQRCompletion)>;

// The order matters: the presenter is told of the start and the end before the completion runs.
// The second list is for a request that leaves the presenter out.
const std::vector<std::string> kTold{"start", "end", "done"};
const std::vector<std::string> kNotTold{"done"};

// Logged in as "tk123" unless a case logs out; the REST host is a pinned TLS
// loopback server.
class HomeClientTest : public network::testing::NetworkCoreFixture {
 protected:
  // The base sets up the session first, and its login fields are filled in afterwards.
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    session_->loggedIn = true;
    session_->token = "tk123";
    session_->uid = "U1";
  }
  // Waits for the first completion and then drains the loop, so that a second completion or a late
  // presenter call is recorded too. The presenter and the completion write into the local events,
  // which is another reason to drain before returning.
  Events run(const Send& send) {
    Events events;
    Presenter presenter = std::make_shared<RecordingPresenter>(events);
    send(presenter, events.completion());
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return events.completions > 0; }));
    runUntilIdle();
    return events;
  }
};

TEST_F(HomeClientTest, EachRequestAsTheServerSeesItAndItsReplyRecord) {
  // The expected paths below are built with sha512Hex itself, so these fixed digests pin the
  // function first. Otherwise a wrong hash could agree with itself on both sides.
  ASSERT_EQ(sha512Hex("v5"),
            "82a3cc332d74a671b30e8254ef06ca416c564cdc1ba907e38f890a5959b06b61761c1637dbfa329c6146f613fbac5f79878eaef2c4"
            "da829da41d1201782c69f1");
  ASSERT_EQ(sha512Hex("tk123v5"),
            "fb46a129e72d8ae356bc52c2811f399f8165ab75412747383a2143a928caebc6d8fa73abd568cacd869d44ffa27da3745bbff2e4ee"
            "a2716665480b1b638a136c");
  struct Row {
    std::string name;
    bool loggedIn;
    Send send;
    std::string path;
    std::vector<std::string> told;
    json data;
    std::function<bool(const std::shared_ptr<model::ZQRNetworkModel>&)> decoded;
  };
  // A path ends in the version, then the digest of token plus version, then the token: "tk123v5"
  // is hashed for the logged-in home page and "v5" alone when logged out. The safety request
  // hashes just "v1" and carries no token, even with a user logged in.
  const std::vector<Row> rows{
      {"home, logged out", false, [](auto& p, auto c) { C::fetchHomePageStatePresenter(p, c); },
       "/apiadapter/home/homePage/v5/" + sha512Hex("v5"), kTold, {{"loginHint", "登录看收益"}},
       [](auto& o) { auto m = std::dynamic_pointer_cast<ZQRHomePageModel>(o); return m && m->loginHint == "登录看收益"; }},
      {"home, logged in", true, [](auto& p, auto c) { C::fetchHomePageStatePresenter(p, c); },
       "/apiadapter/home/homePage/v5/" + sha512Hex("tk123v5") + "/tk123", kTold, {{"assets", {{"assets", 5}}}},
       [](auto& o) {
         auto m = std::dynamic_pointer_cast<ZQRHomePageModel>(o);
         return m && m->assets && m->assets->assets == 5;
       }},
      {"figures", true, [](auto& p, auto c) { C::fetchHomePageUserAssets(p, c); },
       "/api/app/homeAccountInfo/v3/" + sha512Hex("tk123v3") + "/tk123", kTold, {{"proceeds", 1200}},
       [](auto& o) {
         // The figure is in hundredths, so 1200 reads as 12.00.
         auto m = std::dynamic_pointer_cast<ZQRHomePageAssetsModel>(o);
         return m && m->getProceedsString() == "12.00";
       }},
      {"safety", true, [](auto& p, auto c) { C::fetchSaftyInfoPresenter(p, c); },
       "/apiadapter/home/saftyinfo/v1/" + sha512Hex("v1"), kNotTold, {{"mainTitle", "安全"}},
       [](auto& o) { auto m = std::dynamic_pointer_cast<ZQRSaftyInfoModel>(o); return m && m->mainTitle == "安全"; }},
  };
  auto& server = restServer();
  for (const auto& row : rows) {
    // The flag and the token change together, as the logged-out case expects neither the token in
    // the digest nor the extra path part.
    session_->loggedIn = row.loggedIn;
    session_->token = row.loggedIn ? "tk123" : "";
    // The handler holds a reference to the row, which lives in the vector and so outlasts the
    // request. Each case replaces the handler of the one before.
    server.setDefault([&row](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", row.data}}); });
    auto events = run(row.send);
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, "GET") << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    // Everything the server needs is in the path, so a query parameter or a body would be a change
    // of the protocol.
    EXPECT_TRUE(seen.paramMap().empty()) << row.name;
    EXPECT_TRUE(seen.body.empty()) << row.name;
    EXPECT_EQ(events.seen, row.told) << row.name;
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_TRUE(events.onMainLoop) << row.name;
    EXPECT_TRUE(events.success) << row.name;
    // The cast inside each check gives null for a record of another type, so this covers the type
    // as well as the value.
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
  }
}

TEST_F(HomeClientTest, FailuresReachTheCompletionOnceWithTheirCode) {
  struct Row {
    std::string name;
    Reply reply;
    int code;
  };
  // Code 1 is the HTTP 500 reply. Code 2 covers replies that arrive but cannot be read, whether
  // the envelope is wrong or an entry deep in a list has the wrong kind. In the activities list
  // the null before the 3 is not the cause, since null entries are accepted.
  const std::vector<Row> rows{
      {"transport", Reply::text("down", "text/plain", 500), 1},
      {"no envelope", Reply::text("[1]", "application/json"), 2},
      {"empty body", Reply::text("", "application/json"), 2},
      {"a list that is an object", Reply::json({{"result", 1}, {"data", {{"activities", {{"pic", "a"}}}}}}), 2},
      {"an entry that is a number", Reply::json({{"result", 1}, {"data", {{"activities", {nullptr, 3}}}}}), 2},
      {"an entry that is a text",
       Reply::json({{"result", 1}, {"data", {{"functions", {{"funcList", {"x"}}}}}}}), 2},
      {"a product that is a text",
       Reply::json({{"result", 1}, {"data", {{"productClassList", {{{"productList", {"p"}}}}}}}}), 2},
  };
  auto& server = restServer();
  for (const auto& row : rows) {
    server.setDefault([&row](const qf::testing::RecordedRequest&) { return row.reply; });
    auto events = run([](auto& p, auto c) { C::fetchHomePageStatePresenter(p, c); });
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_FALSE(events.success) << row.name;
    // Stops here when there is no error, because the next line dereferences it.
    ASSERT_TRUE(events.error()) << row.name;
    EXPECT_EQ(events.error()->code(), row.code) << row.name;
  }
}

}  // namespace
}  // namespace qf::home
