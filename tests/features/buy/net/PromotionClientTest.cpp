/*
 * Runs the promotion client against a test REST server and checks both ends of each call: the path
 * the server receives, and the events and decoded model that reach the caller. The catalogue
 * describes each operation once, and the success and failure tests both walk through it. A test
 * first sets the server's default reply, then run sends the call and pumps the loop until the
 * completion has fired. Paths carry a digest and sometimes the session token, which must be masked
 * in the duration statistic.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/buy/models/ZQRCouponModel.h"
#include "features/buy/models/ZQRPromotionListPageModel.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "features/wealth/models/ZQRExperienceDetailModel.h"
#include "features/wealth/models/ZQRExperienceModel.h"
#include "features/wealth/models/ZQRExperienceOrderModel.h"
#include "network/ZQRNetworkPresenter.h"
#include "platform/crypto/Crypto.h"
#include "tests/support/net/ClientEvents.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::buy {
namespace {

using network::ZQRCompletion;
using model::ZQRNetworkModel;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using Client = ZQRPromotionNetworkClient;
using Presenter = network::ZQRNetworkClientManager::Presenter;
using Task = Client::Task;

using Events = network::testing::ClientEvents;
using network::testing::RecordingPresenter;

using Send = std::function<Task(const Presenter&, ZQRCompletion)>;

// One client operation with what it should send and yield. The send function receives the
// presenter and completion from run, so the same row serves for good and bad replies.
struct Row {
  std::string name;
  Send send;
  std::string path;  // decoded, as the server sees it
  std::string preImage;
  json data;
  std::function<bool(const std::shared_ptr<ZQRNetworkModel>&)> decoded;
  std::string loggedPath;  // the path in the duration statistic
};

// Gives null when the reply was decoded into another class, so the row checks test the pointer
// before reading a field.
template <typename M>
std::shared_ptr<M> as(const std::shared_ptr<ZQRNetworkModel>& object) {
  return std::dynamic_pointer_cast<M>(object);
}

// Builds path, "v1/", the hex digest, a slash and the remaining elements. The digest text has its
// own order: for token tk123, project D1 and amount 100000 it is "D1100000tk123v1", while the path
// continues with "tk123/D1/100000".
std::string withDigest(const std::string& path, const std::string& preImage, const std::string& rest) {
  return path + "v1/" + sha512Hex(preImage) + "/" + rest;
}

// Row names matter: the failure test finds the coupon operations by the word "coupon" in them. In
// a logged path only the token is replaced by ***, and the digest is still the one made from the
// real token. The project operation sends no token, so its two paths are equal.
std::vector<Row> catalogue() {
  return {
      {"coupons for a purchase",
       [](auto& p, auto c) { return Client::fetchUserPromotionList("D1", 100000, p, c); },
       withDigest("/promotion/coupon/benefitlist/", "D1100000tk123v1", "tk123/D1/100000"), "D1100000tk123v1",
       {{"dataList", {{{"promotionId", "K1"}, {"status", 1}}, {{"promotionId", "K2"}}}}},
       [](auto& o) {
         auto m = as<ZQRPromotionListPageModel>(o);
         return m && m->avaliablePromotionList.size() == 1 && m->disAvaliablePromotionList.size() == 1;
       },
       withDigest("/promotion/coupon/benefitlist/", "D1100000tk123v1", "***/D1/100000")},
      {"usable coupon list",
       [](auto& p, auto c) { return Client::fetchCouponWithURL("promotion/coupon/availablelist/", "tk123", 1, 10, p, c); },
       withDigest("/promotion/coupon/availablelist/", "110tk123v1", "tk123/1/10"), "110tk123v1",
       {{"currentPageNo", 1}, {"dataList", {{{"id", 9}}}}},
       [](auto& o) { auto m = as<ZQRCouponModel>(o); return m && m->dataList && m->dataList->at(0).couponId == 9; },
       withDigest("/promotion/coupon/availablelist/", "110tk123v1", "***/1/10")},
      {"coupon history, page 2",
       [](auto& p, auto c) { return Client::fetchCouponWithURL("promotion/coupon/historylist/", "tk123", 2, 10, p, c); },
       withDigest("/promotion/coupon/historylist/", "210tk123v1", "tk123/2/10"), "210tk123v1",
       {{"currentPageNo", 2}},
       [](auto& o) { auto m = as<ZQRCouponModel>(o); return m && m->currentPageNo == 2; },
       withDigest("/promotion/coupon/historylist/", "210tk123v1", "***/2/10")},
      {"experience account",
       [](auto& p, auto c) { return Client::fetchExperienceInfo("tk123", p, c); },
       withDigest("/promotion/taste/profit/", "tk123v1", "tk123"), "tk123v1",
       {{"projectName", "体验标"}, {"totalEarn", 123}},
       [](auto& o) { auto m = as<wealth::ZQRExperienceModel>(o); return m && m->totalEarn == 123; },
       withDigest("/promotion/taste/profit/", "tk123v1", "***")},
      {"experience project",
       [](auto& p, auto c) { return Client::fetchExperienceProjectCode("P1", "V1", p, c); },
       withDigest("/promotion/taste/project/", "P1V1v1", "P1/V1"), "P1V1v1",
       {{"projectCode", "P1"}, {"minAmount", 100}},
       [](auto& o) { auto m = as<wealth::ZQRExperienceDetailModel>(o); return m && m->minAmount == 100; },
       withDigest("/promotion/taste/project/", "P1V1v1", "P1/V1")},
      {"experience order",
       [](auto& p, auto c) { return Client::fetchExperienceOrderWithToken("tk123", "P1", "V1", p, c); },
       withDigest("/promotion/taste/order/", "P1tk123V1v1", "tk123/P1/V1"), "P1tk123V1v1",
       {{"projectCode", "P1"}, {"expectEarn", 88}},
       [](auto& o) { auto m = as<wealth::ZQRExperienceOrderModel>(o); return m && m->expectEarn == 88; },
       withDigest("/promotion/taste/order/", "P1tk123V1v1", "***/P1/V1")},
  };
}

class PromotionClientTest : public network::testing::NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    session_->loggedIn = true;
    // The purchase coupon call takes its token from the session and not from an argument, so this
    // value has to match the one written in the catalogue's paths.
    session_->token = "tk123";
    session_->uid = "U";
  }

  // Sends one operation and returns everything it reported, in order. The optional task pointer
  // hands back the client's task for callers that want to check it.
  Events run(const Send& send, Task* task = nullptr) {
    Events events;
    auto t = send(std::make_shared<RecordingPresenter>(events), events.completion());
    if (task) *task = t;
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return events.completions > 0; }));
    // Pumping stops at the first completion. Running on until idle lets anything still queued
    // arrive, so an extra or late event would appear in seen before it is copied out.
    runUntilIdle();
    return events;
  }
};

TEST_F(PromotionClientTest, EveryOperationAsTheServerSeesItAndItsReplyDecoded) {
  auto& server = restServer();
  const std::string base = "https://" + server.hostAndPort();
  for (const auto& row : catalogue()) {
    // The handler refers to the current row, so it is set again on each pass. The row's data is
    // wrapped in the envelope with result 1 that marks success.
    server.setDefault([&row](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", row.data}}); });
    // Emptied on each pass so that the size check below counts this operation's entry alone.
    stats_->durations.clear();
    Task task;
    auto events = run(row.send, &task);
    EXPECT_TRUE(task) << row.name << ": the caller gets the task to cancel";
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, "GET") << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    EXPECT_TRUE(seen.paramMap().empty()) << row.name << ": everything travels in the path";
    // On success the presenter hears the start and the end before the caller's completion runs.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end", "done"})) << row.name;
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
    ASSERT_EQ(stats_->durations.size(), 1u) << row.name;
    EXPECT_EQ(stats_->durations[0].first, base + row.loggedPath) << row.name;
  }
  // One request per operation in total, so a repeated or additional request would be noticed.
  EXPECT_EQ(server.requestCount(), catalogue().size());
}

// The expected paths elsewhere are built with sha512Hex itself. Here its output is held against
// fixed text: the first 16 and the last 8 of its 128 hex characters.
TEST_F(PromotionClientTest, KnownDigests) {
  EXPECT_EQ(sha512Hex("D1100000tk123v1").substr(0, 16), "11db37fdd515efc4");
  EXPECT_EQ(sha512Hex("D1100000tk123v1").substr(120), "0c4788f2");
}

TEST_F(PromotionClientTest, TheCouponAskReadsTheSessionsTokenAtCallTime) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  // Changed after SetUp and just before the call, so a token remembered from earlier would show.
  // Project D1, amount 5 and the new token give the digest text "D15otherv1".
  session_->token = "other";
  run([](auto& p, auto c) { return Client::fetchUserPromotionList("D1", 5, p, c); });
  EXPECT_EQ(server.lastRequest()->path,
            withDigest("/promotion/coupon/benefitlist/", "D15otherv1", "other/D1/5"));
}

TEST_F(PromotionClientTest, FailuresReachThePresenterThenTheCaller) {
  auto& server = restServer();
  // The refusal must pass on the server's own code, 4001. The other two replies are valid JSON of
  // the wrong shape, a list of numbers where objects belong and a bare array for the whole body,
  // and both end in code 2.
  struct Case {
    std::string name;
    Reply reply;
    int64_t code;
    bool couponsOnly;  // only the coupon models hold a "dataList"
  } cases[] = {
      {"server refusal", Reply::json({{"result", 0}, {"code", 4001}, {"message", "券已过期"}}), 4001, false},
      {"list of the wrong kind", Reply::json({{"result", 1}, {"data", {{"dataList", {1, 2}}}}}), 2, true},
      {"no envelope", Reply::text("[1]", "application/json"), 2, false},
  };
  for (const auto& c : cases) {
    server.setDefault([&c](const qf::testing::RecordedRequest&) { return c.reply; });
    for (const auto& row : catalogue()) {
      if (c.couponsOnly && row.name.find("coupon") == std::string::npos) continue;
      auto events = run(row.send);
      // A failure still closes what the presenter started, and only then does the caller get its
      // completion, with an error model in place of the data.
      EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"})) << c.name << " " << row.name;
      auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(events.object);
      ASSERT_TRUE(error) << c.name << " " << row.name;
      EXPECT_EQ(error->code(), c.code) << c.name << " " << row.name;
    }
  }
}

TEST_F(PromotionClientTest, PathElementsAreEscapedAndForbiddenOnesSendNothing) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  run([](auto& p, auto c) { return Client::fetchExperienceProjectCode("a/b", "V1", p, c); });
  // The raw target is searched because the decoded path would show a/b, where an escaped slash
  // looks the same as a separator.
  EXPECT_NE(server.lastRequest()->target.find("/a%2Fb/V1"), std::string::npos) << server.lastRequest()->target;
  // The count is compared afterwards to show that ".." never reached the server. The call must
  // still report its failure through presenter and completion, since run waits for that
  // completion.
  const auto before = server.requestCount();
  auto events = run([](auto& p, auto c) { return Client::fetchExperienceProjectCode("..", "V1", p, c); });
  EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"}));
  EXPECT_EQ(server.requestCount(), before);
}

}  // namespace
}  // namespace qf::buy
