/*
 * Runs the transfer client against a local REST server and compares the recorded requests and the
 * completion events with expected values. A test hands a sender lambda to the fixture's run(),
 * which returns the events, and then reads the server's last request. Replies wrap the fixture's
 * data member, so a test that cares about the decoded object sets data before it sends. The later
 * tests cover calls that must end without reaching the server, and one cancelled while the server
 * holds it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/holdings/net/ZQRAssetForTransferModel.h"
#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"
#include "features/holdings/net/ZQRTransferDetailModel.h"
#include "features/holdings/net/ZQRTransferListModel.h"
#include "features/holdings/net/ZQRTransferNetworkClient.h"
#include "features/mine/models/ZQRTradingRecordPageModel.h"
#include "model/ZQRMinePostModel.h"
#include "platform/crypto/Crypto.h"
#include "tests/features/holdings/HoldingsClientFixture.h"

namespace qf::holdings::test {
namespace {

using T = ZQRTransferNetworkClient;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;

class TransferClientTest : public HoldingsClientFixture {
 protected:
  void SetUp() override {
    HoldingsClientFixture::SetUp();
    // The handler captures the fixture and reads data when a request arrives, so assigning data
    // between two requests changes the next reply without registering a new handler.
    restServer().setDefault([this](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", data}}); });
  }
  json data = json::object();
};

// Builds a sender for one page of ten entries. The one filter string fills all five filter
// positions, so "30" with sort key 2 gives a path ending in /30/30/30/30/30/2. The lambda copies
// its values because it runs after this function has returned.
Send listPage(int64_t page, const std::string& filter = "null", int64_t sortKey = 0) {
  return [=](auto& p, auto c) { T::fetchTransferList(page, 10, filter, filter, filter, filter, filter, sortKey, p, c); };
}

// One operation to check: how to send it, the exact path expected, the data to answer with, and a
// predicate on the object the completion received.
struct TransferRow {
  std::string name;
  Send send;
  std::string path;
  json data;
  std::function<bool(const std::shared_ptr<model::ZQRNetworkModel>&)> decoded;
};

TEST_F(TransferClientTest, EveryRequestAsTheServerSeesItAndItsReplyDecoded) {
  // The asset operation takes its address from this setting. Left unset, its row would fail before
  // sending, as the unconfigured test below shows.
  setSettings([](platform::AppSettings& s) { s.transferAssetPath = "transfer/asset/"; });
  // The digest text need not follow the path's order. Apply sends /tk123/O1/60000/8888/3 but
  // hashes 8888, O1, 3, tk123, 60000 and v1; records sends 1, 1, 10 but hashes 1, 10, 1, then the
  // token and v1.
  const std::vector<TransferRow> rows{
      {"list page 2", listPage(2),
       "/transfer/list/v1/" + sha512Hex("210v1") + "/2/10/null/null/null/null/null/0",
       {{"currentPageNo", 2}, {"dataList", {{{"transferCode", "T01"}, {"initMoney", 500}}}}},
       [](auto& o) {
         // The key initMoney arrives here as originalMoney, while the detail row below sends the
         // same key and reads it as corpusMoney.
         auto m = as<ZQRTransferListModel>(o);
         return m && m->dataList && m->dataList->at(0).originalMoney == 500;
       }},
      {"detail", [](auto& p, auto c) { T::fetchTransferDetail("T01", p, c); },
       "/transfer/detail/v1/" + sha512Hex("T01v1") + "/T01", {{"initMoney", 700}, {"contactList", {{{"contractName", "协议"}}}}},
       [](auto& o) { auto m = as<ZQRTransferDetailModel>(o); return m && m->corpusMoney == 700 && m->contactList; }},
      {"SMS code", [](auto& p, auto c) { T::fetchTransferMessageCodeStatePresenter(p, c); },
       "/transfer/check/v1/" + sha512Hex("tk123v1") + "/tk123", {{"result", true}, {"message", "ok"}},
       [](auto& o) { auto m = as<model::ZQRMinePostModel>(o); return m && m->result; }},
      {"apply", [](auto& p, auto c) { T::transferApplySubmit("O1", 60000, "8888", "3", p, c); },
       "/transfer/apply/v1/" + sha512Hex("8888O13tk12360000v1") + "/tk123/O1/60000/8888/3", {{"result", 1}},
       [](auto& o) { auto m = as<ZQRTransferApplySubmitResultModel>(o); return m && m->result; }},
      {"records", [](auto& p, auto c) { T::fetchTransferRecordList(1, 1, 10, p, c); },
       "/transfer/records/v1/" + sha512Hex("1101tk123v1") + "/tk123/1/1/10",
       {{"nextPage", 2}, {"dataList", {{{"orderCode", "O9"}, {"orderShowStatus", 9}}}}},
       [](auto& o) {
         auto m = as<mine::ZQRTradingRecordPageModel>(o);
         return m && m->dataList && m->dataList->at(0).orderShowStatus == 9;
       }},
      {"asset", [](auto& p, auto c) { T::fetchTransferApplicationOrderCode("O1", p, c); },
       "/transfer/asset/v1/" + sha512Hex("O1tk123v1") + "/tk123/O1",
       {{"orderCode", "O1"}, {"feeInfo", {{"feeType", 3}}}},
       [](auto& o) { auto m = as<ZQRAssetForTransferModel>(o); return m && m->feeInfo && m->feeInfo->feeType == 2; }},
  };
  auto& server = restServer();
  for (const auto& row : rows) {
    // Must come before run(), because the reply is built from data while the request is being
    // served.
    data = row.data;
    auto events = run(row.send);
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, "GET") << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    EXPECT_EQ(seen.target, row.path) << row.name << ": no query";
    EXPECT_EQ(seen.header("Cookie"), "sso_tk=tk123") << row.name;
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end", "done"})) << row.name;
    // The decoded value can differ from the one sent: the asset row answers feeType 3 and expects
    // 2 in the model.
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
  }
  // Holds only if each row sent exactly one request, which the checks on the last request alone
  // would not show.
  EXPECT_EQ(server.requestCount(), rows.size());
}

// Page 1 hashes 1, 10 and v1. Changing the filters and the sort key changes the path but must
// leave that digest alone, while page 3 moves it to the hash of 310v1.
TEST_F(TransferClientTest, TheListDigestCoversOnlyVersionPageAndSize) {
  auto& server = restServer();
  run(listPage(1));
  const std::string digest = sha512Hex("110v1");
  EXPECT_EQ(server.lastRequest()->path, "/transfer/list/v1/" + digest + "/1/10/null/null/null/null/null/0");
  run(listPage(1, "30", 2));
  EXPECT_EQ(server.lastRequest()->path, "/transfer/list/v1/" + digest + "/1/10/30/30/30/30/30/2");
  run(listPage(3));
  EXPECT_NE(server.lastRequest()->path.find(sha512Hex("310v1")), std::string::npos);
}

TEST_F(TransferClientTest, TheDetailCarriesNoTokenLoggedInOrNot) {
  auto& server = restServer();
  // The logged-in pass has to come first, since logOut() is not undone within the test. The reply
  // is the default empty object, which still counts as a success.
  for (bool loggedIn : {true, false}) {
    if (!loggedIn) logOut();
    auto events = run([](auto& p, auto c) { T::fetchTransferDetail("T01", p, c); });
    EXPECT_TRUE(events.success);
    auto seen = *server.lastRequest();
    EXPECT_EQ(seen.path, "/transfer/detail/v1/" + sha512Hex("T01v1") + "/T01");
    EXPECT_EQ(seen.path.find("tk123"), std::string::npos);
  }
}

TEST_F(TransferClientTest, OnlyTransferPathsCarryTheSessionCookie) {
  auto& server = restServer();
  // Sends the same asset operation to an address outside /transfer/, which shows that the cookie
  // follows the path and not the operation or the login.
  setSettings([](platform::AppSettings& s) { s.transferAssetPath = "api/asset/"; });
  run([](auto& p, auto c) { T::fetchTransferApplicationOrderCode("O1", p, c); });
  EXPECT_EQ(server.lastRequest()->path.rfind("/api/asset/v1/", 0), 0u);
  EXPECT_EQ(server.lastRequest()->header("Cookie").find("sso_tk"), std::string::npos);
  run([](auto& p, auto c) { T::fetchTransferMessageCodeStatePresenter(p, c); });
  EXPECT_EQ(server.lastRequest()->header("Cookie"), "sso_tk=tk123");
}

// The logged address masks the token and the 8888 code with ***, but keeps the order, the amount
// and the digest, which is still the one computed from the real values.
TEST_F(TransferClientTest, TheApplicationsAddressIsLoggedWithoutTokenOrCode) {
  auto& server = restServer();
  run([](auto& p, auto c) { T::transferApplySubmit("O1", 60000, "8888", "3", p, c); });
  ASSERT_EQ(stats_->durations.size(), 1u);
  EXPECT_EQ(stats_->durations[0].first, "https://" + server.hostAndPort() + "/transfer/apply/v1/" +
                                            sha512Hex("8888O13tk12360000v1") + "/***/O1/60000/***/3");
}

TEST_F(TransferClientTest, UnconfiguredOperationsSendNothingAndFailOnceOnTheNextTurn) {
  auto& server = restServer();
  struct Case {
    std::string name;
    std::function<void(const Presenter&, network::ZQRCompletion)> send;
  } cases[] = {
      {"asset", [](auto& p, auto c) { EXPECT_EQ(T::fetchTransferApplicationOrderCode("O1", p, c), nullptr); }},
      {"cancel", [](auto& p, auto c) { T::transferApplyCancle("O1", "T01", p, c); }},
  };
  for (const auto& c : cases) {
    Events events;
    c.send(std::make_shared<RecordingPresenter>(events), events.completion());
    // The failure must not be delivered inside the call itself. The completion count is still zero
    // here and changes only once runUntilIdle() has let the loop turn.
    EXPECT_EQ(events.completions, 0) << c.name;
    runUntilIdle();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"})) << c.name;
    ASSERT_TRUE(events.error()) << c.name;
    EXPECT_EQ(events.error()->code(), 1) << c.name;
    ASSERT_TRUE(events.error()->error()) << c.name;
    EXPECT_NE(events.error()->error()->description.find("no configured endpoint"), std::string::npos) << c.name;
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TransferClientTest, LoggedOutTheTokenOperationsSendNothing) {
  auto& server = restServer();
  // With the asset address configured, the missing login is what stops that operation, so it
  // reports 1014 like the other three instead of the code 1 of an unconfigured one.
  setSettings([](platform::AppSettings& s) { s.transferAssetPath = "transfer/asset/"; });
  logOut();
  const std::vector<Send> sends{
      [](auto& p, auto c) { T::fetchTransferApplicationOrderCode("O1", p, c); },
      [](auto& p, auto c) { T::fetchTransferMessageCodeStatePresenter(p, c); },
      [](auto& p, auto c) { T::transferApplySubmit("O1", 60000, "8888", "3", p, c); },
      [](auto& p, auto c) { T::fetchTransferRecordList(1, 1, 10, p, c); },
  };
  for (const auto& send : sends) {
    auto events = run(send);
    ASSERT_TRUE(events.error());
    EXPECT_EQ(events.error()->code(), 1014);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"}));
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TransferClientTest, ACancelledRequestEndsInOneCompletion) {
  auto& server = restServer();
  // Holding replies before sending keeps the request in flight, and waiting for the held request
  // makes sure the server has it before cancel() is called.
  server.hold();
  Events events;
  auto task = T::fetchTransferDetail("T01", std::make_shared<RecordingPresenter>(events), events.completion());
  ASSERT_TRUE(task);
  ASSERT_TRUE(server.waitForHeldRequest());
  task->cancel();
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return events.completions > 0; }));
  // Lets the held reply go after the cancellation, so that a second completion would have its
  // chance to show up in the count below.
  server.release();
  runUntilIdle();
  EXPECT_EQ(events.completions, 1);
  ASSERT_TRUE(events.error());
  ASSERT_TRUE(events.error()->error());
  EXPECT_EQ(events.error()->error()->code, -999);
}

}  // namespace
}  // namespace qf::holdings::test
