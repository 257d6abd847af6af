/*
 * Sends the product requests to a loopback server and checks the request as it arrived, the
 * decoded reply, and the order of presenter and completion events. `catalogue` pairs calls with
 * their expected wire form; the later tests cover variants, failures, refused path elements and
 * recorded durations. `run` starts a call and pumps the main loop until the completion has come,
 * so results can be read right after it. The fixture logs in with token "T" and fingerprint "B",
 * and both come back in the expected parameters and digests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectBuyModel.h"
#include "features/buy/models/ZQRProjectCancelOrderModel.h"
#include "features/buy/models/ZQRProjectOrderModel.h"
#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"
#include "features/wealth/models/ZQRMoreWealthListModel.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "features/wealth/models/ZQRProjectDetailPageModel.h"
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"
#include "features/wealth/models/ZQRProjectPageModel.h"
#include "features/wealth/models/ZQRStaffValidationModel.h"
#include "features/wealth/models/ZQRWealthListModel.h"
#include "features/wealth/models/ZQRWhiteLIstValidateModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "features/wealth/net/ZQRProductNetwork.h"
#include "network/ZQRNetworkPresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/RunLoop.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "tests/support/net/ClientEvents.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::wealth {
namespace {

using network::ZQRCompletion;
using model::ZQRNetworkModel;
using network::testing::NetworkCoreFixture;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;

using network::testing::FingerprintDouble;

// Replaces the process-wide fingerprint source, so a test may call it again midway to change what
// its later requests carry.
void installFingerprint(const std::string& value) {
  platform::partners::DeviceFingerprintSdk::install(std::make_shared<FingerprintDouble>(value));
}

using Events = network::testing::ClientEvents;
using network::testing::RecordingPresenter;
using Presenter = network::ZQRNetworkClientManager::Presenter;
using Send = std::function<void(const Presenter&, ZQRCompletion)>;

class ProductClientsTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    session_->loggedIn = true;
    session_->token = "T";
    session_->uid = "U";
    installFingerprint("B");
  }
  // The fingerprint source is static and would outlive this fixture, so it is cleared here, before
  // the base class closes down.
  void TearDown() override {
    platform::partners::DeviceFingerprintSdk::install(nullptr);
    NetworkCoreFixture::TearDown();
  }

  // Sends with a recording presenter (or none) and waits for the completion.
  Events run(const Send& send, bool withPresenter = true) {
    Events events;
    Presenter presenter = withPresenter ? std::make_shared<RecordingPresenter>(events) : nullptr;
    send(presenter, events.completion());
    // EXPECT and not ASSERT: the fatal checks of gtest need a function that returns void, and this
    // one returns the events. After a failed wait the caller still gets what was recorded so far.
    EXPECT_TRUE(waitFor(events));
    return events;
  }
  bool waitFor(const Events& events) {
    // The first completion ends the wait, and then the loop is drained. A second completion or a
    // late presenter event would be recorded too, which gives the checks for exactly one
    // completion their meaning.
    bool ok = qf::testing::pumpUntil([&] { return events.completions > 0; });
    runUntilIdle();
    return ok;
  }
};

// Display code, vendor code and path version, joined without separators and then hashed.
const std::string kD1V1 = sha512Hex("D1V1v1");

// One call and what is expected of it. `params` is compared as a complete map, so a parameter that
// is added or dropped fails the row.
struct Row {
  std::string name;
  Send send;
  std::string method;
  std::string path;                           // decoded, as the server sees it
  std::map<std::string, std::string> params;  // query or body, decoded, the whole set
  json data;                                  // the reply's data
  std::function<bool(const std::shared_ptr<ZQRNetworkModel>&)> decoded;
};

// Gives null when the object is missing or of another type. The rows test for that before looking
// inside, so a wrong model fails its row and does not crash the run.
template <typename M>
std::shared_ptr<M> as(const std::shared_ptr<ZQRNetworkModel>& object) {
  return std::dynamic_pointer_cast<M>(object);
}

// Two rows differ from what their arguments suggest. The champion row passes "9" but expects
// `projectProperties` 5, so the caller's text does not reach the server. The last row passes no
// properties at all and still expects the key, empty and without an appKey.
std::vector<Row> catalogue() {
  using H = ZQRFixedPrefixHeard;
  using N = ZQRProductNetwork;
  // Where a row has an appKey, it hashes the other parameters' values joined in alphabetical order
  // of their names. For the order row that is blackBox B, feature promotion:K1, orderOrigin 1,
  // orderType 5, platform 1, projectCode P1, projectFeeAmount 500, token T, venderCode V1 and
  // version v2. Digests inside a path work on joined values as well: "D1210V1v1" is D1, page 2,
  // size 10, V1 and v1.
  return {
      {"fixed-term list",
       [](auto& p, auto c) { H::fetchProjectsPageWithPageNo(1, 10, "1,3", p, c); }, "GET",
       "/api/app/projectsPage/v1/" + sha512Hex("1101v1") + "/1/1/10",
       {{"projectProperties", "1,3"}, {"appKey", sha512Hex("1,3")}},
       {{"currentPageNo", 1}, {"dataList", {{{"displayCode", "D1"}}}}},
       [](auto& o) { auto m = as<ZQRProjectPageModel>(o); return m && m->proModelList && m->proModelList->at(0).displayCode == "D1"; }},
      {"champion list",
       [](auto& p, auto c) { H::fetchDisplayProjectListWithPageNo(1, 10, "9", p, c); }, "GET",
       "/api/activity/findChampionDisplayProjectList/1/10/1",
       {{"version", "v1"}, {"pageNo", "1"}, {"projectType", "1"}, {"pageSize", "10"}, {"projectProperties", "5"},
        {"token", "T"}, {"appKey", sha512Hex("11051Tv1")}},
       {{"dataList", json::array()}},
       [](auto& o) { auto m = as<ZQRProjectPageModel>(o); return m && m->proModelList && m->proModelList->empty(); }},
      {"product page",
       [](auto& p, auto c) { H::fetchProjectPageDetail("D1", "V1", p, c); }, "GET",
       "/api/app/projectPage/v1/" + kD1V1 + "/D1/V1", {},
       {{"projectVo", {{"displayCode", "D1"}, {"repayWay", 4}}}},
       [](auto& o) { auto m = as<ZQRProjectDetailPageModel>(o); return m && m->projectVo && m->projectVo->repayWay == 4; }},
      {"investments page 2",
       [](auto& p, auto c) { H::fetchProjectInvestmentsPageWithDisplayCode("D1", "V1", 2, 10, p, c); }, "GET",
       "/api/app/displayProjectInvestments/v1/" + sha512Hex("D1210V1v1") + "/D1/V1/2/10", {},
       {{"dataList", {{{"realUserName", "王*"}}}}},
       [](auto& o) { auto m = as<ZQRProjectInvestmentPageModel>(o); return m && m->investmentList && m->investmentList->at(0).realUserName == "王*"; }},
      {"buy step one",
       [](auto& p, auto c) { H::fetchBuyPageDetail("D1", "V1", p, c); }, "GET",
       "/api/app/buyPageStep1/v2/" + sha512Hex("D1Tv2") + "/T/D1", {},
       {{"displayCode", "D1"}, {"promotions", {{{"promotionId", "K1"}}}}},
       [](auto& o) { auto m = as<ZQRProjectDetailModel>(o); return m && m->promotions && m->promotions->size() == 1; }},
      {"buy step two",
       [](auto& p, auto c) { H::fetchBuyPageSteptTwoDetail("D1", 100000, p, c); }, "GET",
       "/api/app/buyPageStep2/v1/" + sha512Hex("D1100000v1") + "/D1/100000", {},
       {{"projectVo", {{"displayCode", "D1"}}}, {"projectContracts", {{{"contractName", "协议"}}}}},
       [](auto& o) { auto m = as<buy::ZQRProjectBuyPageModel>(o); return m && m->projectVo && m->projectContracts; }},
      {"order",
       [](auto& p, auto c) { H::fetchOrderBuy("P1", "V1", "promotion:K1", 500, 5, p, c); }, "POST",
       "/api/order/orderBuy",
       {{"version", "v2"}, {"token", "T"}, {"projectCode", "P1"}, {"venderCode", "V1"}, {"projectFeeAmount", "500"},
        {"orderType", "5"}, {"orderOrigin", "1"}, {"platform", "1"}, {"blackBox", "B"}, {"feature", "promotion:K1"},
        {"appKey", sha512Hex("Bpromotion:K1151P1500TV1v2")}},
       {{"result", "O1"}, {"nowTime", "2017-03-05 08:00:00"}},
       [](auto& o) { auto m = as<buy::ZQRProjectOrderModel>(o); return m && m->orderCode == "O1" && m->nowTime; }},
      {"cancel",
       [](auto& p, auto c) { H::fetchCancleOrderBuyOrderCode("O1", "T", p, c); }, "GET", "/api/order/cancel/",
       {{"version", "v1"}, {"token", "T"}, {"orderCode", "O1"}, {"platform", "1"}, {"blackBox", "B"},
        {"appKey", sha512Hex("BO11Tv1")}},
       {{"result", true}},
       [](auto& o) { auto m = as<buy::ZQRProjectCancelOrderModel>(o); return m && m->result; }},
      {"pay parameters",
       [](auto& p, auto c) { H::fetchGetPayParamsOrderCode("O1", "T", p, c); }, "GET", "/api/order/getPayParams/",
       {{"version", "v1"}, {"token", "T"}, {"orderCode", "O1"}, {"appKey", sha512Hex("O1Tv1")}},
       {{"totalAmout", "5.00"}, {"requestNo", "R1"}},
       [](auto& o) { auto m = as<buy::ZQRProjectBuyModel>(o); return m && m->totalAmout == "5.00"; }},
      {"staff check",
       [](auto& p, auto c) { H::fetchPostStaffParamsAccount("a1", "pw", "T", p, c); }, "POST",
       "/api/user/validateInnerEmployee",
       {{"version", "v1"}, {"token", "T"}, {"account", "a1"}, {"password", "pw"}, {"appKey", sha512Hex("a1pwTv1")}},
       {{"result", true}},
       [](auto& o) { auto m = as<ZQRStaffValidationModel>(o); return m && m->result; }},
      {"white list",
       [](auto& p, auto c) { N::fetchWealthProjectwhiteListValidateStatePresenter(p, c); }, "GET",
       "/api/user/app/whiteListValidate", {}, {{"result", true}},
       [](auto& o) { auto m = as<ZQRWhiteLIstValidateModel>(o); return m && m->result; }},
      {"wealth list",
       [](auto& p, auto c) { N::fetchWealthProjectStatePresenter(p, c); }, "GET",
       "/api/app/projectsPage/v4/" + sha512Hex("v4"), {}, {{"productClassList", {{{"classType", 3}}}}},
       [](auto& o) { auto m = as<ZQRWealthListModel>(o); return m && m->productClassList && m->productClassList->at(0).classType == 3; }},
      {"more products",
       [](auto& p, auto c) { N::fetchMoreWealthProductType("2", 10, 3, std::nullopt, p, c); }, "GET",
       "/api/project/projects/v4/" + sha512Hex("3102v4") + "/2/3/10", {{"projectProperties", ""}},
       {{"currentPageNo", 3}, {"dataList", {{{"displayCode", "M1"}}}}},
       [](auto& o) { auto m = as<ZQRMoreWealthListModel>(o); return m && m->dataList && m->dataList->at(0).displayCode == "M1"; }},
  };
}

TEST_F(ProductClientsTest, EveryRequestAsTheServerSeesItAndItsReplyDecoded) {
  auto& server = restServer();
  for (const auto& row : catalogue()) {
    // The row's data travels inside the success envelope. The handler refers to `row`, so it is
    // good for this pass only and is replaced at the start of the next.
    server.setDefault([&row](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", row.data}}); });
    auto events = run(row.send);
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, row.method) << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    EXPECT_EQ(seen.paramMap(), row.params) << row.name;
    // "start" and "end" come from the presenter and "done" from the completion, so the presenter
    // hears the end before the caller gets the object.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end", "done"})) << row.name;
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_TRUE(events.onMainLoop) << row.name;
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
  }
  EXPECT_EQ(server.requestCount(), catalogue().size());
}

// The other expectations are built with `sha512Hex` itself, so an error in it could cancel out;
// these fixed digits pin the function. A digest has 128 hex digits, of which `substr(120)` takes
// the last eight.
TEST_F(ProductClientsTest, DigestsOfTheCatalogue) {
  // Known values of the pre-images the rows rely on.
  EXPECT_EQ(sha512Hex("1101v1").substr(0, 8), "ce43c747");
  EXPECT_EQ(sha512Hex("1101v1").substr(120), "d3b4e17b");
  EXPECT_EQ(sha512Hex("1,3").substr(0, 8), "c79ffbb3");
  EXPECT_EQ(sha512Hex("v4").substr(120), "41f69ef1");
  EXPECT_EQ(sha512Hex("3102v4").substr(0, 8), "05946337");
}

TEST_F(ProductClientsTest, QueriesAndVariantsAtTheServer) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  using H = ZQRFixedPrefixHeard;
  using N = ZQRProductNetwork;

  run([](auto& p, auto c) { N::fetchWealthProjectwhiteListValidateStatePresenter(p, c); });
  EXPECT_EQ(server.lastRequest()->target, "/api/user/app/whiteListValidate") << "no query string at all";

  // An empty properties text still sends its key but no appKey. The "x" sent next adds one, the
  // digest of "x" alone.
  run([](auto& p, auto c) { N::fetchMoreWealthProductType("2", 10, 3, "", p, c); });
  EXPECT_EQ(server.lastRequest()->target, "/api/project/projects/v4/" + sha512Hex("3102v4") + "/2/3/10?projectProperties=");
  run([](auto& p, auto c) { N::fetchMoreWealthProductType("2", 10, 3, "x", p, c); });
  EXPECT_EQ(server.lastRequest()->paramMap(),
            (std::map<std::string, std::string>{{"projectProperties", "x"}, {"appKey", sha512Hex("x")}}));

  // The vendor code does not travel with buy step one.
  run([](auto& p, auto c) { H::fetchBuyPageDetail("D1", "V1", p, c); });
  auto first = server.lastRequest()->target;
  run([](auto& p, auto c) { H::fetchBuyPageDetail("D1", "OTHER", p, c); });
  // The target holds path and query together, so equality shows that "OTHER" appears in neither.
  EXPECT_EQ(server.lastRequest()->target, first);

  // Without a feature, or with an empty one, there is no feature key at all.
  for (const auto& feature : {std::optional<std::string>(), std::optional<std::string>("")}) {
    run([&](auto& p, auto c) { H::fetchOrderBuy("P1", "V1", feature, 500, 1, p, c); });
    auto params = server.lastRequest()->paramMap();
    // Looked up with `count`, because `operator[]` would insert a missing key and read it as
    // empty.
    EXPECT_EQ(params.count("feature"), 0u);
    // B, then 1 each for orderOrigin, orderType and platform, then P1, 500, T, V1 and v2: a
    // missing feature leaves no gap in the joined text.
    EXPECT_EQ(params["appKey"], sha512Hex("B111P1500TV1v2"));
  }
  run([](auto& p, auto c) { H::fetchOrderBuy("P1", "V1", "transfer:X9", 500, 6, p, c); });
  EXPECT_EQ(server.lastRequest()->paramMap()["feature"], "transfer:X9");

  // A fingerprint the SDK answers empty is sent as it is.
  installFingerprint("");
  run([](auto& p, auto c) { H::fetchCancleOrderBuyOrderCode("O1", "T2", p, c); });
  auto cancel = server.lastRequest()->paramMap();
  EXPECT_EQ(cancel["blackBox"], "");
  EXPECT_EQ(cancel["token"], "T2") << "the given token, not the session's";
  // The empty fingerprint adds nothing in front of O1, platform 1, T2 and v1.
  EXPECT_EQ(cancel["appKey"], sha512Hex("O11T2v1"));

  // Codes that hold "/" stay one path element.
  run([](auto& p, auto c) { H::fetchProjectPageDetail("a/b", "V1", p, c); });
  // `path` is decoded and would show a plain slash, so the raw target is searched.
  EXPECT_NE(server.lastRequest()->target.find("/a%2Fb/V1"), std::string::npos) << server.lastRequest()->target;
}

TEST_F(ProductClientsTest, PresentersAreToldOnlyWhenTheyShouldBe) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  // Page 1 skips the presenter, while the catalogue's page 2 expects "start" and "end" from the
  // same function.
  auto page1 = run([](auto& p, auto c) { ZQRFixedPrefixHeard::fetchProjectInvestmentsPageWithDisplayCode("D1", "V1", 1, 10, p, c); });
  EXPECT_EQ(page1.seen, std::vector<std::string>{"done"}) << "the first page of records tells no presenter";
  EXPECT_EQ(server.lastRequest()->path, "/api/app/displayProjectInvestments/v1/" + sha512Hex("D1110V1v1") + "/D1/V1/1/10");

  auto withoutPresenter = run([](auto& p, auto c) { ZQRProductNetwork::fetchWealthProjectwhiteListValidateStatePresenter(p, c); }, false);
  EXPECT_EQ(withoutPresenter.seen, std::vector<std::string>{"done"});
  EXPECT_TRUE(withoutPresenter.success);
}

TEST_F(ProductClientsTest, FailuresArriveAsTheErrorModel) {
  auto& server = restServer();
  // The third reply is wrong for both calls at once: the 1 inside `dataList` breaks the list call
  // and the text in `projectVo` breaks the page call. An empty `message` means that the text is
  // not compared.
  struct Case {
    std::string name;
    Reply reply;
    int64_t code;
    std::string message;
  } cases[] = {
      {"server refusal", Reply::json({{"result", 0}, {"code", 3001}, {"message", "订单不存在"}}), 3001, "订单不存在"},
      {"no envelope", Reply::text("[1]", "application/json"), 2, ""},
      {"list item or nested value not an object",
       Reply::json({{"result", 1}, {"data", {{"dataList", {1}}, {"projectVo", "D1"}}}}), 2, ""},
  };
  for (const auto& c : cases) {
    server.setDefault([&c](const qf::testing::RecordedRequest&) { return c.reply; });
    for (const auto& send : {Send([](auto& p, auto cb) { ZQRFixedPrefixHeard::fetchProjectsPageWithPageNo(1, 10, "", p, cb); }),
                             Send([](auto& p, auto cb) { ZQRFixedPrefixHeard::fetchProjectPageDetail("D1", "V1", p, cb); })}) {
      auto events = run(send);
      // The presenter is told of the end on failure too, before the completion reports it, so a
      // loading state can be taken down.
      EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"})) << c.name;
      ASSERT_TRUE(events.error()) << c.name;
      EXPECT_EQ(events.error()->code(), c.code) << c.name;
      if (!c.message.empty()) {
        EXPECT_EQ(events.error()->message(), c.message) << c.name;
      }
    }
  }

  // Nothing listening: a transport failure.
  auto closed = qf::testing::LoopbackServer::tls(cert_);
  config_->host = closed->hostAndPort();
  // The server was started just to obtain an address and is stopped before the call, so the
  // connection finds nobody there. The address has to be read before this reset.
  closed.reset();
  auto events = run([](auto& p, auto c) { ZQRProductNetwork::fetchWealthProjectStatePresenter(p, c); });
  ASSERT_TRUE(events.error());
  // Code 1 marks the transport failure, against 2 above for a reply that cannot be read.
  EXPECT_EQ(events.error()->code(), 1);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"}));
}

// In a URL "." and ".." are steps within the path, so as codes they could lead to a different
// address; both are refused before sending. The caller still gets the usual event sequence and
// exactly one completion, so nothing is left waiting.
TEST_F(ProductClientsTest, ForbiddenPathElementsSendNothingAndFailOnce) {
  auto& server = restServer();
  for (const auto& send : {Send([](auto& p, auto c) { ZQRFixedPrefixHeard::fetchProjectPageDetail(".", "V1", p, c); }),
                           Send([](auto& p, auto c) { ZQRProductNetwork::fetchMoreWealthProductType("..", 10, 1, "", p, c); })}) {
    auto events = run(send);
    EXPECT_EQ(events.completions, 1);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"}));
    ASSERT_TRUE(events.error());
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

// Covers both places where the token travels: in the path for buy step one, and in the query for
// the other two calls.
TEST_F(ProductClientsTest, DurationsShowNoTokenAndNoQuery) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  run([](auto& p, auto c) { ZQRFixedPrefixHeard::fetchBuyPageDetail("D1", "V1", p, c); });
  run([](auto& p, auto c) { ZQRFixedPrefixHeard::fetchDisplayProjectListWithPageNo(1, 10, "", p, c); });
  run([](auto& p, auto c) { ZQRFixedPrefixHeard::fetchGetPayParamsOrderCode("O1", "T", p, c); });
  ASSERT_EQ(stats_->durations.size(), 3u);
  const std::string base = "https://" + server.hostAndPort();
  // The token's path element is masked as ***, while the digest computed from it stays in the
  // recorded URL.
  EXPECT_EQ(stats_->durations[0].first, base + "/api/app/buyPageStep1/v2/" + sha512Hex("D1Tv2") + "/***/D1");
  EXPECT_EQ(stats_->durations[1].first, base + "/api/activity/findChampionDisplayProjectList/1/10/1");
  EXPECT_EQ(stats_->durations[2].first, base + "/api/order/getPayParams/");
  for (const auto& [url, seconds] : stats_->durations) {
    EXPECT_EQ(url.find('?'), std::string::npos) << url;
    EXPECT_EQ(url.find("/T/"), std::string::npos) << url;
  }
}

}  // namespace
}  // namespace qf::wealth
